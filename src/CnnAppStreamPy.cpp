/*
 * Binds the CNN application stream, its frame and the frame's result records to Python. Each frame
 * accessor reaches the SDK frame through Frame(), which runs the frame-kind guard first, and hands
 * back copies: wrapper records, a classification value, or an image frame sharing the SDK's image.
 * Each stream method runs the stream-kind guard, then passes the SDK's result through the check
 * macros, Init and Start through the WITHOUT_GIL form. InitStreamArea adds members to classes
 * already registered, reaching each through Of().
 */
#include "BindingInternals.h"

#include "CnnAppStreamPy.h"

#include <array>

#include "CallbackPy.h"
#include "Registration.h"

namespace
{
    // One wrapper record per SDK record of `records`; none for an empty handle.
    template <class RecordPy, class Records>
    std::vector<RecordPy> Copies(const std::shared_ptr<Records>& records)
    {
        // A null list from the SDK gives an empty Python list instead of a dereference.
        if (!records)
            return {};
        // Each SDK record goes through RecordPy's explicit copying constructor, so the list keeps
        // the SDK's iteration order.
        return std::vector<RecordPy>(records->begin(), records->end());
    }

    CPoint2DFloatPy FloatPoint(const ZelDev::CPoint<float, 2>& point) { return CPoint2DFloatPy(point.X(), point.Y()); }

    // What a recognised face and a detected object share: the constructor from the SDK record,
    // then the record's name (`idName`), "Confidence", "ClosedRectTopLeft", "ClosedRectSize".
    template <class RecordPy, class Sdk>
    ZelPy::Class<RecordPy> DefineDetection(const char* idName, std::string Sdk::*id)
    {
        // Of() wraps the class registered earlier for RecordPy; returning it lets
        // DefineRecognizedFace chain its own properties after the shared ones.
        auto cls = ZelPy::Class<RecordPy>::Of();
        // `id` points to a data member of Sdk, and `r.*id` works because each RecordPy derives
        // from its Sdk record.
        cls.def(py::init<const Sdk&>())
            .def_property_readonly(idName, [id](const RecordPy& r) { return r.*id; })
            .def_property_readonly("Confidence", [](const RecordPy& r) { return r.Confidence; })
            .def_property_readonly("ClosedRectTopLeft", [](const RecordPy& r) { return FloatPoint(r.ClosedRectTopLeft); })
            .def_property_readonly("ClosedRectSize", [](const RecordPy& r) { return FloatPoint(r.ClosedRectSize); });
        return cls;
    }
}

const ZelDev::CCnnAppFrame& CCnnAppFramePy::Frame() const
{
    // Runs before the dereference on the next line, so every accessor below shares the frame's
    // check.
    ZEL_FRAME_KIND_GUARD(FramePtr());
    return *FramePtr();
}

std::vector<CRecognizedFacePy> CCnnAppFramePy::FaceData() const
{
    return Copies<CRecognizedFacePy>(Frame().GetFaceData());
}

std::vector<CDetectedObjectPy> CCnnAppFramePy::ObjectData() const
{
    return Copies<CDetectedObjectPy>(Frame().GetObjectData());
}

CCnnAppFramePy::CClassificationData CCnnAppFramePy::Classification() const
{
    const std::shared_ptr<CClassificationData> classification = Frame().GetClassificationData();
    // A null classification yields a default-constructed record rather than an error.
    return classification ? *classification : CClassificationData();
}

CImageFramePy CCnnAppFramePy::Segmentation() const
{
    // The SDK's pointer is converted to a pointer to const, the form the image wrapper takes.
    return CImageFramePy(std::shared_ptr<const ZelDev::CImageFrame>(Frame().GetSegmentationData()));
}

ZelDev::CCnnAppFrame::EOutputType CCnnAppFramePy::OutputType() const { return Frame().GetOutputType(); }

CZelErrorPy CCnnAppFramePy::EnrollmentStatus() const { return CZelErrorPy(Frame().GetEnrollmentStatus()); }

// The results carry no image size of their own: only the guard reads the frame.
int CCnnAppFramePy::Width() const
{
    // Frame() is called only for its guard, so Width on a frame failing the check raises like the
    // other accessors instead of returning 0.
    static_cast<void>(Frame());
    return 0;
}

int CCnnAppFramePy::Height() const
{
    static_cast<void>(Frame());
    return 0;
}

void CCnnAppStreamPy::Init(ZelDev::CCnnAppFrame::EOutputType outputType)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(outputType));
}

ZelDev::CZelError CCnnAppStreamPy::StartStream(ZelDev::CCnnAppStream& stream)
{
    // Empty network and options strings, the same pair Start(network, options) would pass for
    // empty arguments.
    return stream.Start(std::string(), std::string());
}

// Both overloads end in the same guarded SDK call, the short one passing empty options.
void CCnnAppStreamPy::Start(const std::string& network) { Start(network, std::string()); }

void CCnnAppStreamPy::Start(const std::string& network, const std::string& options)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Start(network, options));
}

std::map<unsigned int, std::string> CCnnAppStreamPy::SegmentationLabels()
{
    ZEL_KIND_GUARD();
    std::map<unsigned int, std::string> ret;
    ZEL_KIND_CHECK(mStream->GetSegmentationLabels(ret));
    return ret;
}

void CCnnAppStreamPy::EnrollPerson(const std::string& name) { EnrollPerson(name, std::string()); }

void CCnnAppStreamPy::EnrollPerson(const std::string& name, const std::string& options)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->EnrollPerson(name, options));
}

void CCnnAppStreamPy::DeletePerson(const std::string& name)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->DeletePerson(name));
}

std::vector<std::string> CCnnAppStreamPy::ListOfFaces()
{
    ZEL_KIND_GUARD();
    std::vector<std::string> ret;
    ZEL_KIND_CHECK(mStream->GetListOfFaces(ret));
    return ret;
}

uint32_t CCnnAppStreamPy::ImageChannel()
{
    ZEL_KIND_GUARD();
    uint32_t channel = 0xFFFFFFFF;
    ZEL_KIND_CHECK(mStream->GetImageChannel(channel));
    return channel;
}

static void DefineRecognizedFace()
{
    using Face = ZelDev::CCnnAppFrame::CRecognizedFace;
    DefineDetection<CRecognizedFacePy>("FaceID", &Face::FaceID)
        .def_property_readonly("PoseH", [](const CRecognizedFacePy& f) { return f.PoseH; })
        .def_property_readonly("PoseV", [](const CRecognizedFacePy& f) { return f.PoseV; })
        .def_property_readonly("Landmarks", [](const CRecognizedFacePy& f) {
            // Exactly five landmarks are copied, so f.Landmarks must hold at least five points.
            std::array<CPoint2DPy, 5> landmarks;
            for (size_t k = 0; k < landmarks.size(); ++k)
                landmarks[k] = CPoint2DPy(f.Landmarks[k]);
            return landmarks;
        });
}

static void DefineDetectedObject()
{
    DefineDetection<CDetectedObjectPy>("ClassID", &ZelDev::CCnnAppFrame::CDetectedObject::ClassID);
}

static void DefineClassificationData()
{
    using Classification = ZelDev::CCnnAppFrame::CClassificationData;
    // The SDK's own record is bound directly, its fields exposed read-only.
    ZelPy::Class<Classification>::Of()
        .def_readonly("ClassID", &Classification::ClassID)
        .def_readonly("Confidence", &Classification::Confidence);
}

static void DefineCnnAppFrame()
{
    using Frame = CCnnAppFramePy;
    // Naming CBaseFramePy as an option makes Class queue that base for the constructor guard.
    auto cls = ZelPy::Class<Frame, CBaseFramePy>::Of();
    cls.def(py::init<>())
        .def(py::init<std::shared_ptr<ZelDev::CCnnAppFrame>>())
        .def_property_readonly("FaceData", &Frame::FaceData)
        .def_property_readonly("ObjectData", &Frame::ObjectData)
        .def_property_readonly("Classification", &Frame::Classification)
        .def_property_readonly("Segmentation", &Frame::Segmentation)
        .def_property_readonly("OutputType", &Frame::OutputType)
        .def_property_readonly("EnrollmentStatus", &Frame::EnrollmentStatus)
        .def_property_readonly("Width", &Frame::Width)
        .def_property_readonly("Height", &Frame::Height);
}

static void DefineCnnAppStream()
{
    using Stream = CCnnAppStreamPy;
    ZelPy::StreamClass<Stream> stream;
    ZelPy::OwnOperations<Stream> own;
    // DefSharedOperations receives these hooks; Init and Start go in the one named for before the
    // frame members, the rest in beforeRegister.
    own.beforeGetFrame = [](ZelPy::Class<Stream>& cls) {
        cls.def("Init", py::overload_cast<ZelDev::CCnnAppFrame::EOutputType>(&Stream::Init));
        // overload_cast picks each overload; defining the same name twice gives one Python method
        // that tries the overloads in order, so "Start" accepts one or two strings.
        cls.def("Start", py::overload_cast<const std::string&>(&Stream::Start));
        cls.def("Start", py::overload_cast<const std::string&, const std::string&>(&Stream::Start));
    };
    own.beforeRegister = [](ZelPy::Class<Stream>& cls) {
        cls.def_property_readonly("SegmentationLabels", &Stream::SegmentationLabels);
        cls.def("EnrollPerson", py::overload_cast<const std::string&>(&Stream::EnrollPerson));
        cls.def("EnrollPerson", py::overload_cast<const std::string&, const std::string&>(&Stream::EnrollPerson));
        cls.def("DeletePerson", &Stream::DeletePerson);
        cls.def_property_readonly("ListOfFaces", &Stream::ListOfFaces);
        cls.def_property_readonly("ImageChannel", &Stream::ImageChannel);
    };
    ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
}

template <>
void ZelPy::InitStreamArea<CCnnAppStreamPy>(py::module_&)
{
    // Records and the classification come before the frame whose properties return them, and the
    // frame before the stream.
    DefineRecognizedFace();
    DefineDetectedObject();
    DefineClassificationData();
    DefineCnnAppFrame();
    DefineCnnAppStream();
}
