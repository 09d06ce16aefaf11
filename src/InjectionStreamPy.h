// The injection stream ("InjectionS") wrapper: the shared lifecycle, and the injection of images
// read from TIFF files.
#pragma once

#include <string>

#include "StreamPy.h"

class CInjectionStreamPy : public CBaseStreamPy<CInjectionStreamPy>
{
public:
    using CBaseStreamPy::CBaseStreamPy;
    ~CInjectionStreamPy() override = default;

    // Reads the TIFF file `fileName`, fills an empty frame of the SDK stream with its pixels and
    // dimensions and injects it. `number` is not used.
    void InjectFrame(const std::string& fileName, unsigned int& number);
};
