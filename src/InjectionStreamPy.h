// The injection stream ("InjectionS") wrapper.
#pragma once

#include "StreamPy.h"

class CInjectionStreamPy : public CBaseStreamPy<ZelDev::CInjectionStream, CInjectionStreamPy>
{
public:
    using CBaseStreamPy<ZelDev::CInjectionStream, CInjectionStreamPy>::CBaseStreamPy;
    ~CInjectionStreamPy() override = default;
};
