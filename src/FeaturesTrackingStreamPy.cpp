/*
 * Exposes the features-tracking stream, its frames and its key-point records to Python as pybind11
 * classes. The record wrappers hold copies of SDK records and round the coordinates when they are
 * read. The frame wrapper reaches its SDK frame only through a kind guard, and it caches each
 * record list on first read through FillOnce. The stream wrapper forwards Init and SetCroppingROI
 * to the SDK stream. InitStreamArea registers the parsed record before the processed record,
 * because pybind11 needs a base class registered before any class derived from it.
 */
#include "BindingInternals.h"

#include "FeaturesTrackingStreamPy.h"

#include <algorithm>
#include <iterator>

#include "CallbackPy.h"
#include "Registration.h"

namespace
{
    // Half up, then toward zero to 64 bits, of which the low 32 are the result: -1.7 gives
    // 4294967295. A sum that is no number or out of the 64-bit range gives 0.
    uint32_t RoundCoordinate(float value)
    {
        // Adding in double keeps the float's value exact, so 2.5 gives 3.0 and then truncates to
        // 3.
        const double sum = static_cast<double>(value) + 0.5;
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        // Written as a negated range test so that NaN also returns 0, since every comparison with
        // NaN is false. Converting an out-of-range double to int64 would be undefined.
        if (!(sum >= -kLimit && sum < kLimit))
            return 0;
        // The int64 value wraps modulo 2^64 in uint64 before only the low 32 bits are kept. For
        // example, 5000000000.0 gives a sum of 5000000000.5, which truncates to 5000000000, and
        // its low 32 bits are 705032704.
        return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(sum)));
    }

    // Fills an empty `cache` from the SDK frame's records, which `get` gives (null: none, the
    // cache stays empty and the next read asks again). The count is the SDK's, taken as a signed
    // 32-bit number.
    template <class Py, class Record>
    const std::vector<Py>& FillOnce(std::vector<Py>& cache, const ZelDev::CFeaturesTrackingFrame& frame,
                                    const Record* (ZelDev::CFeaturesTrackingFrame::*get)() const)
    {
        // A frame with a zero key-point count also leaves the cache empty, so each read of such a
        // frame fetches again.
        if (!cache.empty())
            return cache;
        const Record* records = (frame.*get)();
        if (!records)
            return cache;
        // The same count, GetKeyPointNumber, bounds both record kinds. A count above 2^31-1 turns
        // negative here, and the loop then adds nothing.
        const int32_t count = static_cast<int32_t>(frame.GetKeyPointNumber());
        for (int32_t i = 0; i < count; ++i)
            cache.emplace_back(records[i]);
        return cache;
    }
}

std::array<uint32_t, 16> CFeaturesTrackingParsedDataPy::Descriptor() const
{
    std::array<uint32_t, 16> words;
    // Copies the descriptor words into a returned array, so Python receives values rather than a
    // view into the stored record.
    std::copy(std::begin(mParsedData.Descriptor), std::end(mParsedData.Descriptor), words.begin());
    return words;
}

uint32_t CFeaturesTrackingParsedDataPy::X() const { return RoundCoordinate(mParsedData.X); }
uint32_t CFeaturesTrackingParsedDataPy::Y() const { return RoundCoordinate(mParsedData.Y); }

const ZelDev::CFeaturesTrackingFrame& CFeaturesTrackingFramePy::Frame() const
{
    // Every getter below reaches the SDK frame only through this guard on FramePtr().
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return *FramePtr();
}

const std::vector<CFeaturesTrackingParsedDataPy>& CFeaturesTrackingFramePy::ParsedData()
{
    // Not const, because the first read fills mParsedData, which later reads return.
    return FillOnce(mParsedData, Frame(), &ZelDev::CFeaturesTrackingFrame::GetParsedData);
}

const std::vector<CFeaturesTrackingProcessedDataPy>& CFeaturesTrackingFramePy::ProcessedData()
{
    return FillOnce(mProcessedData, Frame(), &ZelDev::CFeaturesTrackingFrame::GetProcessedData);
}

uint32_t CFeaturesTrackingFramePy::KeyPointNumberRight() const { return Frame().GetKeyPointNumberRight(); }
uint32_t CFeaturesTrackingFramePy::KeyPointNumberLeft() const { return Frame().GetKeyPointNumberLeft(); }
uint16_t CFeaturesTrackingFramePy::ImageWidth() const { return Frame().GetImageWidth(); }
uint16_t CFeaturesTrackingFramePy::ImageHeight() const { return Frame().GetImageHeight(); }
ZelDev::FeaturesTracking::EOutputType CFeaturesTrackingFramePy::OutputType() const { return Frame().GetOutputType(); }
uint32_t CFeaturesTrackingFramePy::KeyPointNumber() const { return Frame().GetKeyPointNumber(); }
uint32_t CFeaturesTrackingFramePy::DescriptorSize() const { return Frame().GetDescriptorSize(); }

std::optional<uint32_t> CFeaturesTrackingFramePy::Descriptor() const
{
    const uint32_t* words = Frame().GetDescriptor();
    if (!words)
        return std::nullopt;
    // Only the first word is returned. The block's length comes separately from DescriptorSize.
    return *words;
}

void CFeaturesTrackingStreamPy::Init(ZelDev::FeaturesTracking::EOutputType outputType)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(outputType));
}

void CFeaturesTrackingStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetCroppingROI(first, second));
}

static void DefineFeaturesTrackingParsedData()
{
    using Parsed = CFeaturesTrackingParsedDataPy;
    ZelPy::Class<Parsed>::Of()
        .def(py::init<ZelDev::FeaturesTracking::CParsedData>())
        .def_property_readonly("Descriptor", &Parsed::Descriptor)
        .def_property_readonly("X", &Parsed::X)
        .def_property_readonly("Y", &Parsed::Y)
        .def_property_readonly("Angle", &Parsed::Angle)
        .def_property_readonly("PatternSize", &Parsed::PatternSize)
        .def_property_readonly("IsRightImage", &Parsed::IsRightImage);
}

static void DefineFeaturesTrackingProcessedData()
{
    using Processed = CFeaturesTrackingProcessedDataPy;
    // The parsed wrapper is declared as the Python base, so processed records also expose X, Y,
    // Descriptor and the other parsed properties.
    ZelPy::Class<Processed, CFeaturesTrackingParsedDataPy>::Of()
        .def(py::init<ZelDev::FeaturesTracking::CProcessedData>())
        .def_property_readonly("UniqId", &Processed::UniqId)
        .def_property_readonly("Confidence", &Processed::Confidence);
}

static void DefineFeaturesTrackingFrame()
{
    using Frame = CFeaturesTrackingFramePy;
    // Each read of a record list gives Python its own copy: the frame's records stay as read.
    ZelPy::Class<Frame, CBaseFramePy>::Of()
        .def(py::init<>())
        .def(py::init<std::shared_ptr<ZelDev::CFeaturesTrackingFrame>>())
        .def_property_readonly("ParsedData", &Frame::ParsedData, py::return_value_policy::copy)
        .def_property_readonly("ProcessedData", &Frame::ProcessedData, py::return_value_policy::copy)
        .def_property_readonly("ImageWidth", &Frame::ImageWidth)
        .def_property_readonly("ImageHeight", &Frame::ImageHeight)
        .def_property_readonly("OutputType", &Frame::OutputType)
        .def_property_readonly("KeyPointNumber", &Frame::KeyPointNumber)
        .def_property_readonly("KeyPointNumberRight", &Frame::KeyPointNumberRight)
        .def_property_readonly("KeyPointNumberLeft", &Frame::KeyPointNumberLeft)
        .def_property_readonly("Descriptor", &Frame::Descriptor)
        .def_property_readonly("DescriptorSize", &Frame::DescriptorSize);
}

static void DefineFeaturesTrackingStream()
{
    using Stream = CFeaturesTrackingStreamPy;
    ZelPy::StreamClass<Stream> stream;
    ZelPy::OwnOperations<Stream> own;
    // Init is handed to DefSharedOperations, which defines it at its beforeGetFrame point.
    // SetCroppingROI is added only after that call returns.
    own.beforeGetFrame = [](ZelPy::Class<Stream>& cls) { cls.def("Init", &Stream::Init); };
    ZelPy::Class<Stream>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    cls.def("SetCroppingROI", &Stream::SetCroppingROI);
}

template <>
void ZelPy::InitStreamArea<CFeaturesTrackingStreamPy>(py::module_&)
{
    // Order matters: the parsed record must exist before the processed record, which names it as a
    // base.
    DefineFeaturesTrackingParsedData();
    DefineFeaturesTrackingProcessedData();
    DefineFeaturesTrackingFrame();
    DefineFeaturesTrackingStream();
}
