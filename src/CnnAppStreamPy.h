// The CNN application stream ("CnnAppS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CCnnAppFramePy;

class CCnnAppStreamPy : public CStreamPy<ZelDev::CCnnAppStream, ZelDev::CCnnAppFrame, CCnnAppStreamPy, CCnnAppFramePy>
{
public:
    using CStreamPy<ZelDev::CCnnAppStream, ZelDev::CCnnAppFrame, CCnnAppStreamPy, CCnnAppFramePy>::CStreamPy;
    ~CCnnAppStreamPy() override = default;
};
