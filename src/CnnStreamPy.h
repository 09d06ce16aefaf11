// The CNN stream ("CnnS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CCnnFramePy;

class CCnnStreamPy : public CStreamPy<ZelDev::CCnnStream, ZelDev::CCnnFrame, CCnnStreamPy, CCnnFramePy>
{
public:
    using CStreamPy<ZelDev::CCnnStream, ZelDev::CCnnFrame, CCnnStreamPy, CCnnFramePy>::CStreamPy;
    ~CCnnStreamPy() override = default;
};
