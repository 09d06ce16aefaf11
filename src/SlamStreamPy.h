// The SLAM stream ("SlamS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CSlamFramePy;

class CSlamStreamPy : public CStreamPy<ZelDev::CSlamStream, ZelDev::CSlamFrame, CSlamStreamPy, CSlamFramePy>
{
public:
    using CStreamPy<ZelDev::CSlamStream, ZelDev::CSlamFrame, CSlamStreamPy, CSlamFramePy>::CStreamPy;
    ~CSlamStreamPy() override = default;
};
