#include "BindingInternals.h"

#include "PointCloudStreamPy.h"

#include <algorithm>

#include "CallbackPy.h"
#include "FilledObjects.h"
#include "Registration.h"

namespace
{
    using PointCloudShare = std::shared_ptr<const ZelDev::CBaseFrame>;
}

// --- the frame ----------------------------------------------------------------------------------

const ZelDev::CPointCloudFrame& CPointCloudFramePy::Frame() const
{
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return *FramePtr();
}

// The count the frame asks for (point count times bytes per point, in items) is cut to what the
// buffer holds, so that no array reaches past the SDK's buffer. The array's base object holds a
// share of the SDK frame, which keeps the buffer valid for as long as the array (or any array
// made from it) exists.
template <typename Item>
py::array CPointCloudFramePy::View() const
{
    const ZelDev::CPointCloudFrame& frame = Frame();
    const uint8_t* data = frame.GetData();
    const uint64_t asked = static_cast<uint64_t>(frame.GetNumOfPoints()) * frame.BytesPerPoint();
    const uint64_t fits = data ? frame.GetDataSize() / sizeof(Item) : 0;
    const auto count = static_cast<py::ssize_t>(std::min(asked, fits));

    auto share = std::make_unique<PointCloudShare>(FrameShare());
    py::capsule owner(share.get(), [](void* pointer) { delete static_cast<PointCloudShare*>(pointer); });
    share.release();
    return py::array(py::dtype::of<Item>(), {count}, {static_cast<py::ssize_t>(sizeof(Item))}, data, owner);
}

py::array CPointCloudFramePy::FloatData() const { return View<float>(); }

py::array CPointCloudFramePy::ShortData() const { return View<int16_t>(); }

uint32_t CPointCloudFramePy::NumOfPoints() const { return Frame().GetNumOfPoints(); }

CPointCloudFramePy::EFormat CPointCloudFramePy::Format() const { return Frame().GetFormat(); }

uint32_t CPointCloudFramePy::BufferSize() const { return Frame().GetDataSize(); }

uint32_t CPointCloudFramePy::BytesPerPoint() const { return Frame().BytesPerPoint(); }

std::map<unsigned short, ZelDev::CExposureParams> CPointCloudFramePy::ExposureParams() const
{
    return Frame().GetExposureParams();
}

uint32_t CPointCloudFramePy::BytesPerFormat(EFormat format) const
{
    return ZelDev::CPointCloudFrame::BytesPerFormat(format);
}

// --- the stream ---------------------------------------------------------------------------------

// Initialising may wait for the device.
void CPointCloudStreamPy::Init(ERegistation registration)
{
    Init(registration, 0xFFFFFFFF);
}

void CPointCloudStreamPy::Init(ERegistation registration, unsigned int number)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(registration, number));
}

// The SDK works on a copy of the caller's record, so that another thread writing the record while
// the interpreter lock is let go does not race with it. The SDK takes the record by non-const
// reference and so may write into it: once it has answered, the fields it changed in the copy are
// written into the caller's record (whether it accepted or refused); the others keep what the
// record holds then. Another Init with the same record waits until this one has written back
// (FilledObjects.h).
void CPointCloudStreamPy::Init(ZelDev::CPointCloudStream::CVoxelFilterParams& params)
{
    ZEL_KIND_GUARD();
    ZelPy::FillRecord(
        params, [this](ZelDev::CPointCloudStream::CVoxelFilterParams& copy) { return mStream->Init(copy); },
        [](const ZelDev::CZelError& result) { ZEL_KIND_CHECK(result); });
}

void CPointCloudStreamPy::PointCloudFPS(unsigned int fps)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetPointCloudFPS(fps));
    mFps = fps;
}

CPointCloudStreamPy::Factor CPointCloudStreamPy::DecimationFactor() const
{
    ZEL_KIND_GUARD();
    Factor factor(0, 0);
    ZEL_KIND_CHECK(mStream->GetDecimationFactor(factor));
    return factor;
}

void CPointCloudStreamPy::DecimationFactor(const Factor& factor)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetDecimationFactor(factor));
}

ZEL_DEFINE_DISPARITY_PARAMS(CPointCloudStreamPy)

// --- registration -------------------------------------------------------------------------------

static void DefinePointCloudFrame()
{
    using Frame = CPointCloudFramePy;
    ZelPy::Class<Frame, CBaseFramePy>::Of()
        .def_property_readonly("FloatData", &Frame::FloatData)
        .def_property_readonly("ShortData", &Frame::ShortData)
        .def_property_readonly("NumOfPoints", &Frame::NumOfPoints)
        .def_property_readonly("Format", &Frame::Format)
        .def_property_readonly("BufferSize", &Frame::BufferSize)
        .def_property_readonly("BytesPerPoint", &Frame::BytesPerPoint)
        .def_property_readonly("ExposureParams", &Frame::ExposureParams)
        // A getter that needs a format: reading the attribute is a TypeError, and
        // PointCloudF.BytesPerFormat.fget(frame, format) answers.
        .def_property_readonly("BytesPerFormat", &Frame::BytesPerFormat);
}

static void DefinePointCloudStream()
{
    using Stream = CPointCloudStreamPy;
    ZelPy::StreamClass<Stream> stream;
    ZelPy::OwnOperations<Stream> own;
    own.sharedInit = false;
    own.beforeStart = [](ZelPy::Class<Stream>& cls) {
        cls.def("Init", py::overload_cast<Stream::ERegistation>(&Stream::Init));
        cls.def("Init", py::overload_cast<Stream::ERegistation, unsigned int>(&Stream::Init));
        cls.def("Init", py::overload_cast<ZelDev::CPointCloudStream::CVoxelFilterParams&>(&Stream::Init));
    };
    ZelPy::Class<Stream>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    ZelPy::DefOverloadedProperty(cls, "PointCloudFPS", &Stream::PointCloudFPS, &Stream::PointCloudFPS);
    ZelPy::DefOverloadedProperty(cls, "DecimationFactor", &Stream::DecimationFactor, &Stream::DecimationFactor);
    ZelPy::DefOverloadedProperty(cls, "DisparityParams", &Stream::DisparityParams, &Stream::DisparityParams);
}

template <>
void ZelPy::InitStreamArea<CPointCloudStreamPy>(py::module_&)
{
    DefinePointCloudFrame();
    DefinePointCloudStream();
}
