// The IMU stream ("ImuS") wrapper, with the stream's temperature and per-sensor parameters, and
// its frame ("ImuF"), whose samples reach Python as the module's float points.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "BaseFramePy.h"
#include "ContainersPy.h"
#include "StreamPy.h"

class CImuFramePy : public CBaseFramePy
{
public:
    CImuFramePy() = default;
    explicit CImuFramePy(std::shared_ptr<const ZelDev::CImuFrame> frame)
        : CBaseFramePy(std::shared_ptr<const ZelDev::CBaseFrame>(frame)), mImuFrame(std::move(frame))
    {
    }
    CImuFramePy(const CImuFramePy& other) = default;
    ~CImuFramePy() override = default;

    // A new map: one point per sensor type the frame holds.
    ZelPy::MapImuTypePoint3D SensorsData() const;
    // The sample of `type`; raises when the frame holds none.
    CPoint3DFloatPy GetSensorData(ZelDev::EImuType type) const;
    uint32_t SubIndexFrame() const;
    float Temperature() const;

private:
    const ZelDev::CImuFrame& Frame() const;

    std::shared_ptr<const ZelDev::CImuFrame> mImuFrame;
};

class CImuStreamPy : public CStreamPy<ZelDev::CImuStream, ZelDev::CImuFrame, CImuStreamPy, CImuFramePy>
{
public:
    using CStreamPy<ZelDev::CImuStream, ZelDev::CImuFrame, CImuStreamPy, CImuFramePy>::CStreamPy;
    ~CImuStreamPy() override = default;

    float Temperature() const;
    ZelPy::MapImuTypePairFloatFloat ImuParams() const;
    void ImuParams(const ZelPy::MapImuTypePairFloatFloat& params);
};
