// The stereo stream ("StereoS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CStereoFramePy;

class CStereoStreamPy : public CStreamPy<ZelDev::CStereoImageStream, ZelDev::CStereoImageFrame, CStereoStreamPy, CStereoFramePy>
{
public:
    using CStreamPy<ZelDev::CStereoImageStream, ZelDev::CStereoImageFrame, CStereoStreamPy, CStereoFramePy>::CStreamPy;
    ~CStereoStreamPy() override = default;
};
