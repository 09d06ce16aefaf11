// The image stream ("ImageS") wrapper: the shared stream operations, and the image stream's own
// initialisation, start with a flag and cropping.
#pragma once

#include <cstdint>

#include "StreamPy.h"
#include "ImageFramePy.h"

class CImageStreamPy : public CStreamPy<CImageStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CImageStreamPy() override = default;

    void Init(ZelDev::CImageStream::EOutputFormat format, ZelDev::CImageStream::EPostProcessing postProcessing,
              uint32_t number);
    // The SDK's start with a flag, not the start with options.
    void Start(bool flag);
    void SetCroppingROI(uint32_t first, uint32_t second);
};
