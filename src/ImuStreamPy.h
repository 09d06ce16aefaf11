// The IMU stream ("ImuS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CImuFramePy;

class CImuStreamPy : public CStreamPy<ZelDev::CImuStream, ZelDev::CImuFrame, CImuStreamPy, CImuFramePy>
{
public:
    using CStreamPy<ZelDev::CImuStream, ZelDev::CImuFrame, CImuStreamPy, CImuFramePy>::CStreamPy;
    ~CImuStreamPy() override = default;
};
