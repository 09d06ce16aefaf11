// The IMU stream ("ImuS") wrapper, with the stream's temperature and per-sensor parameters, and
// its frame ("ImuF"), whose samples reach Python as the module's float points.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "BaseFramePy.h"
#include "BindingTypes.h"
#include "StreamPy.h"

class CImuFramePy : public CFramePy<ZelDev::CImuFrame>
{
public:
    using CFramePy::CFramePy;

    // A new map: one point per sensor type the frame holds.
    ZelPy::MapImuTypePoint3D SensorsData() const;
    // The sample of `type`; raises when the frame holds none.
    CPoint3DFloatPy GetSensorData(ZelDev::EImuType type) const;
    uint32_t SubIndexFrame() const;
    float Temperature() const;

private:
    const ZelDev::CImuFrame& Frame() const;
};

class CImuStreamPy : public CStreamPy<CImuStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CImuStreamPy() override = default;

    float Temperature() const;
    ZelPy::MapImuTypePairFloatFloat ImuParams() const;
    void ImuParams(const ZelPy::MapImuTypePairFloatFloat& params);
};
