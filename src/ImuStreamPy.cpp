/*
 * Binds IMU frames and the IMU stream. Every frame read goes through Frame(), which raises when
 * the wrapper holds no frame. SensorsData converts each SDK sample into a CPoint3DFloatPy inside a
 * new map, so Python gets values that do not depend on the frame. On the stream, the temperature
 * and the per-sensor parameter map are guarded SDK calls whose failing results raise through
 * ZEL_KIND_CHECK.
 */
#include "BindingInternals.h"

#include "ImuStreamPy.h"

#include "CallbackPy.h"
#include "Registration.h"

// --- the frame ----------------------------------------------------------------------------------

const ZelDev::CImuFrame& CImuFramePy::Frame() const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return *FramePtr();
}

ZelPy::MapImuTypePoint3D CImuFramePy::SensorsData() const
{
    // One entry for each key of the frame's map; a frame without samples gives an empty map.
    ZelPy::MapImuTypePoint3D ret;
    for (const auto& [imu, point] : Frame().SensorsData)
        ret[imu] = CPoint3DFloatPy(point);
    return ret;
}

CPoint3DFloatPy CImuFramePy::GetSensorData(ZelDev::EImuType type) const
{
    const ZelDev::CImuFrame& frame = Frame();
    // The zero point is returned only if GetSensorData reports success; a false result raises
    // eGeneralException with that error code's own message.
    ZelDev::CImuFrame::CSample point(0.0f, 0.0f, 0.0f);
    if (!frame.GetSensorData(type, point))
        ZEL_THROW(ZelDev::eGeneralException, "eGeneralException",
                  static_cast<std::string>(ZelDev::CZelError(ZelDev::eGeneralException)));
    return CPoint3DFloatPy(point);
}

uint32_t CImuFramePy::SubIndexFrame() const { return Frame().SubIndexFrame; }

float CImuFramePy::Temperature() const { return Frame().Temperature; }

// --- the stream ---------------------------------------------------------------------------------

float CImuStreamPy::Temperature() const
{
    ZEL_KIND_GUARD();
    // The SDK overwrites this value on success; on failure the check raises, so the 0 is never
    // returned.
    float ret = 0.0f;
    ZEL_KIND_CHECK(mStream->GetTemperature(ret));
    return ret;
}

ZelPy::MapImuTypePairFloatFloat CImuStreamPy::ImuParams() const
{
    ZEL_KIND_GUARD();
    ZelPy::MapImuTypePairFloatFloat params;
    ZEL_KIND_CHECK(mStream->GetImuParams(params));
    return params;
}

void CImuStreamPy::ImuParams(const ZelPy::MapImuTypePairFloatFloat& params)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetImuParams(params));
}

// --- registration -------------------------------------------------------------------------------

static void DefineImuFrame()
{
    using Frame = CImuFramePy;
    auto cls = ZelPy::Class<Frame, CBaseFramePy>::Of();
    cls.def(py::init<>())
        .def(py::init<std::shared_ptr<ZelDev::CImuFrame>>())
        .def_property_readonly("SensorsData", &Frame::SensorsData)
        .def("GetSensorData", &Frame::GetSensorData)
        .def_property_readonly("SubIndexFrame", &Frame::SubIndexFrame)
        .def_property_readonly("Temperature", &Frame::Temperature);
}

static void DefineImuStream()
{
    using Stream = CImuStreamPy;
    ZelPy::StreamClass<Stream> stream;
    ZelPy::Class<Stream>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE);
    cls.def_property_readonly("Temperature", &Stream::Temperature);
    // ImuParams is a read-write property: reading it returns the SDK's map, and assigning it hands
    // the whole map to SetImuParams.
    ZelPy::DefOverloadedProperty(cls, "ImuParams", &Stream::ImuParams, &Stream::ImuParams);
}

template <>
void ZelPy::InitStreamArea<CImuStreamPy>(py::module_&)
{
    // The frame class is defined before the stream class.
    DefineImuFrame();
    DefineImuStream();
}
