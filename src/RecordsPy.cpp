// The SDK's parameter records, registered directly over the SDK types. Fields of the records
// that describe the device ("SensorParams", "HwChannel", "InjectorParams", "EEntityVersion") are
// read-only; all others are read-write. A field holding a record or a container reads as a view
// into the holding record. The records that the device fills are bound from their tables of
// fields (FilledObjects.h), which the write-back of what the device wrote into them goes by.
#include "BindingInternals.h"

#include <cstring>

#include "FilledObjects.h"
#include "Registration.h"

namespace
{
    using namespace ZelDev;

    // The class of a record with its constructor without arguments (the record's defaults).
    template <typename Record, typename... Base>
    ZelPy::Class<Record, Base...> RecordClass()
    {
        // Returns the class object with a constructor that takes no arguments, so each caller can
        // chain its fields onto it, and each record made from Python starts from its own defaults.
        auto cls = ZelPy::Class<Record, Base...>::Of();
        cls.def(py::init<>());
        return cls;
    }

    using UCnnFields = CCnnTailHdr::UCnnFields;
}

// Fields come from the record's field table through BindFields. They are read-only because the
// record describes the device.
static void DefineSensorParams()
{
    auto cls = RecordClass<CSensorParams>();
    ZelPy::BindFields<CSensorParams>(cls);
}

// Bound from its table like the other records the device fills. CPointCloudStreamPy::Init copies a
// record of this type and writes the fields the SDK changed back into the caller's record.
static void DefineVoxelFilterParams()
{
    auto cls = RecordClass<CVoxelFilterParams>();
    ZelPy::BindFields<CVoxelFilterParams>(cls);
}

static void DefineChannelControlParams()
{
    auto cls = RecordClass<CChannelControlParams>();
    ZelPy::BindFields<CChannelControlParams>(cls);
}

// This record describes the device, so its table binds read-only fields. A record made here keeps
// the defaults its constructor gives.
static void DefineHwChannel()
{
    auto cls = RecordClass<CHwChannel>();
    ZelPy::BindFields<CHwChannel>(cls);
}

// Without a constructor, Python cannot create this record: a script only gets one that some call
// returns. Its fields are read-only.
static void DefineInjectorParams()
{
    // Made only by the SDK's hardware description: no constructor.
    auto cls = ZelPy::Class<CInjectorParams>::Of();
    ZelPy::BindFields<CInjectorParams>(cls);
}

static void DefineCnnLoadParams()
{
    auto cls = RecordClass<CCnnLoadParams>();
    ZelPy::BindFields<CCnnLoadParams>(cls);
}

// Each attribute reads and writes its member directly, with no check of range or consistency
// between the members; any value the member's type accepts is stored as given.
static void DefineAutoExposureParams()
{
    RecordClass<CAutoExposureParams>()
        .def_readwrite("NSatMax", &CAutoExposureParams::NSatMax)
        .def_readwrite("GlSat", &CAutoExposureParams::GlSat)
        .def_readwrite("MdMax", &CAutoExposureParams::MdMax)
        .def_readwrite("MdMin", &CAutoExposureParams::MdMin)
        .def_readwrite("ExposureStepResolution", &CAutoExposureParams::ExposureStepResolution)
        .def_readwrite("DeltaSatMax", &CAutoExposureParams::DeltaSatMax)
        .def_readwrite("AggressiveStep", &CAutoExposureParams::AggressiveStep)
        .def_readwrite("NoActivationPeriod", &CAutoExposureParams::NoActivationPeriod)
        .def_readwrite("ExposureMax", &CAutoExposureParams::ExposureMax)
        .def_readwrite("ExposureMin", &CAutoExposureParams::ExposureMin)
        .def_readwrite("Debug", &CAutoExposureParams::Debug)
        .def_readwrite("SnrTarget", &CAutoExposureParams::SnrTarget)
        .def_readwrite("SlopeWeight", &CAutoExposureParams::SlopeWeight)
        .def_readwrite("AlgVersion", &CAutoExposureParams::AlgVersion);
}

static void DefineCropParams()
{
    RecordClass<CCropParams>()
        .def_readwrite("Width", &CCropParams::Width)
        .def_readwrite("Height", &CCropParams::Height)
        .def_readwrite("StartX", &CCropParams::StartX)
        .def_readwrite("StartY", &CCropParams::StartY);
}

static void DefineChannelDimensions()
{
    RecordClass<CChannelDimensions>()
        .def_readwrite("BufferWidth", &CChannelDimensions::BufferWidth)
        .def_readwrite("BufferHeight", &CChannelDimensions::BufferHeight)
        .def_readwrite("FrameStartX", &CChannelDimensions::FrameStartX)
        .def_readwrite("FrameStartY", &CChannelDimensions::FrameStartY)
        .def_readwrite("FrameWidth", &CChannelDimensions::FrameWidth)
        .def_readwrite("FrameHeight", &CChannelDimensions::FrameHeight);
}

// Unlike the other records, every field is read-only, so a version made from Python keeps its
// constructor's values for good.
static void DefineEntityVersion()
{
    auto cls = ZelPy::Class<CEntityVersion>::Of();
    cls.def(py::init<>())
        .def_readonly("ID", &CEntityVersion::ID)
        .def_readonly("Name", &CEntityVersion::Name)
        .def_readonly("VersionNum", &CEntityVersion::VersionNum)
        .def_readonly("VersionName", &CEntityVersion::VersionName);
}

static void DefineDisparityParams()
{
    RecordClass<CDisparityParams>()
        .def_readwrite("confidence_threshold_region1", &CDisparityParams::confidence_threshold_region1)
        .def_readwrite("confidence_threshold_region2", &CDisparityParams::confidence_threshold_region2)
        .def_readwrite("max_distance", &CDisparityParams::max_distance)
        .def_readwrite("depth_scale", &CDisparityParams::depth_scale)
        .def_readwrite("point_cloud_scale", &CDisparityParams::point_cloud_scale);
}

static void DefineTemporalFilterParams()
{
    RecordClass<CTemporalFilterParams>()
        .def_readwrite("stable_threshold", &CTemporalFilterParams::stable_threshold)
        .def_readwrite("rapid_threshold", &CTemporalFilterParams::rapid_threshold);
}

static void DefineStaticTemporalFilterParams()
{
    RecordClass<CStaticTemporalFilterParams>()
        .def_readwrite("filter_length", &CStaticTemporalFilterParams::filter_length)
        .def_readwrite("ball", &CStaticTemporalFilterParams::ball)
        .def_readwrite("thread_num", &CStaticTemporalFilterParams::thread_num);
}

static void DefineOutlierRemoveParams()
{
    RecordClass<COutlierRemoveParams>()
        .def_readwrite("max_percent", &COutlierRemoveParams::max_percent)
        .def_readwrite("min_dist", &COutlierRemoveParams::min_dist);
}

static void DefineHoleFillFilterParams()
{
    RecordClass<CHoleFillFilterParams>()
        .def_readwrite("max_radius", &CHoleFillFilterParams::max_radius);
}

// Each def_readwrite call replaces an attribute of the same name on the class, which is why the
// later registration of "blob_max_height" is the one that takes effect.
static void DefineBlobFilterParams()
{
    // "blob_max_height" is registered twice: scripts rely on it reading and writing the fifth
    // field, which the second registration gives it; the third field has no attribute.
    RecordClass<CBlobFilterParams>()
        .def_readwrite("blob_mode", &CBlobFilterParams::blob_mode)
        .def_readwrite("blob_max_size", &CBlobFilterParams::blob_max_size)
        .def_readwrite("blob_max_height", &CBlobFilterParams::blob_max_height)
        .def_readwrite("blob_disparity_threshold", &CBlobFilterParams::blob_disparity_threshold)
        .def_readwrite("blob_max_height", &CBlobFilterParams::blob_min_height);
}

static void DefineCnnImageDescriptor()
{
    RecordClass<CCnnImageDescriptor>()
        .def_readwrite("Width", &CCnnImageDescriptor::Width)
        .def_readwrite("Height", &CCnnImageDescriptor::Height)
        .def_readwrite("Format", &CCnnImageDescriptor::Format)
        .def_readwrite("X", &CCnnImageDescriptor::X)
        .def_readwrite("Y", &CCnnImageDescriptor::Y)
        .def_readwrite("Stride", &CCnnImageDescriptor::Stride)
        .def_readwrite("BufferHeight", &CCnnImageDescriptor::BufferHeight)
        .def_readwrite("BitsPerPixel", &CCnnImageDescriptor::BitsPerPixel)
        .def_readwrite("RealBitsMask", &CCnnImageDescriptor::RealBitsMask)
        .def_readwrite("NumInterleaveImages", &CCnnImageDescriptor::NumInterleaveImages)
        .def_readwrite("InterleaveMode", &CCnnImageDescriptor::InterleaveMode);
}

// Registered as its own class so that the union's CevaFields property has a Python type to return.
static void DefineCevaFields()
{
    RecordClass<UCnnFields::CCevaFields>().def_readwrite("FracBits", &UCnnFields::CCevaFields::FracBits);
}

static void DefineSynopsysFields()
{
    using Fields = UCnnFields::CSynopsysFields;
    RecordClass<Fields>()
        .def_readwrite("Scale", &Fields::Scale)
        .def_readwrite("AllocCount", &Fields::AllocCount)
        .def_readwrite("ValidCount", &Fields::ValidCount)
        .def_readwrite("BboxScale", &Fields::BboxScale)
        .def_readwrite("ConfidenceScale", &Fields::ConfidenceScale);
}

// By default, pybind11 makes a def_property getter that returns a reference into a view that keeps
// the union alive. So changing a field of CevaFields changes the union in place.
static void DefineCnnFields()
{
    // Each view reads the union's bytes as one engine's fields. Setting one copies exactly that
    // engine's bytes; the Ceva fields are shorter and leave the bytes beyond them unchanged.
    RecordClass<UCnnFields>()
        .def_property(
            "CevaFields", [](UCnnFields& u) -> UCnnFields::CCevaFields& { return u.Ceva; },
            [](UCnnFields& u, const UCnnFields::CCevaFields& f) { std::memcpy(&u, &f, sizeof f); })
        .def_property(
            "SynopsysFields", [](UCnnFields& u) -> UCnnFields::CSynopsysFields& { return u.Synopsys; },
            [](UCnnFields& u, const UCnnFields::CSynopsysFields& f) { std::memcpy(&u, &f, sizeof f); });
}

// CnnFields reads as a view of the union held in this header. Assigning to it replaces the whole
// union with the given one.
static void DefineCnnTailHdr()
{
    RecordClass<CCnnTailHdr>()
        .def_readwrite("ElementSize", &CCnnTailHdr::ElementSize)
        .def_readwrite("ElementCount", &CCnnTailHdr::ElementCount)
        .def_readwrite("Width", &CCnnTailHdr::Width)
        .def_readwrite("Height", &CCnnTailHdr::Height)
        .def_readwrite("Inputs", &CCnnTailHdr::Inputs)
        .def_readwrite("CnnFields", &CCnnTailHdr::CnnFields);
}

// PoseBodyToWorld is read-write as a whole, and it reads as a view into this record.
static void DefineSetPose()
{
    RecordClass<Slam::CSetPose>()
        .def_readwrite("Mode", &Slam::CSetPose::Mode)
        .def_readwrite("PoseBodyToWorld", &Slam::CSetPose::PoseBodyToWorld);
}

static void DefineSlamTransformationsParams()
{
    auto cls = RecordClass<Slam::CTransformationsParams>();
    ZelPy::BindFields<Slam::CTransformationsParams>(cls);
}

static void DefineExposureParams()
{
    RecordClass<CExposureParams>()
        .def_readwrite("ExposureTime", &CExposureParams::ExposureTime)
        .def_readwrite("DigitalGain", &CExposureParams::DigitalGain)
        .def_readwrite("AnalogGain", &CExposureParams::AnalogGain);
}

// The ROI parameters are reached only through these two methods, not as an attribute. GetRoiParams
// builds a new wrapper from ROIParams, and SetRoiParams assigns a wrapper back into the field. The
// ExposureTime and gain attributes come from the CExposureParams base class.
static void DefineSensorControlParams()
{
    RecordClass<CSensorControlParams, CExposureParams>()
        .def_readwrite("AutoControl", &CSensorControlParams::AutoControl)
        .def("GetRoiParams", [](const CSensorControlParams& p) { return CSensorControlROIParamsPy(p.ROIParams); })
        .def("SetRoiParams", [](CSensorControlParams& p, const CSensorControlROIParamsPy& roi) { p.ROIParams = roi; });
}

static void DefineDeviceParams()
{
    auto cls = RecordClass<CDeviceParams>();
    ZelPy::BindFields<CDeviceParams>(cls);
}

// The constructor wraps a default CDeviceParams, so a new extended record starts from the base
// record's defaults. BindFields adds only this record's own table, and the base fields are
// inherited from CDeviceParams' class.
static void DefineDeviceParamsExt()
{
    auto cls = ZelPy::Class<CDeviceParamsExt, CDeviceParams>::Of();
    cls.def(py::init([] { return CDeviceParamsExt(CDeviceParams()); }));
    ZelPy::BindFields<CDeviceParamsExt>(cls);
}

// Order matters where one record derives from another: pybind11 needs a base class registered
// before any class that names it as a base. So ExposureParams comes before SensorControlParams and
// DeviceParams before DeviceParamsExt. The module argument is not used: each class is found
// through ZelPy::Class::Of.
void InitRecords(py::module_&)
{
    DefineSensorParams();
    DefineVoxelFilterParams();
    DefineChannelControlParams();
    DefineHwChannel();
    DefineInjectorParams();
    DefineCnnLoadParams();
    DefineAutoExposureParams();
    DefineCropParams();
    DefineChannelDimensions();
    DefineEntityVersion();
    DefineDisparityParams();
    DefineTemporalFilterParams();
    DefineStaticTemporalFilterParams();
    DefineOutlierRemoveParams();
    DefineHoleFillFilterParams();
    DefineBlobFilterParams();
    DefineCnnImageDescriptor();
    DefineCevaFields();
    DefineSynopsysFields();
    DefineCnnFields();
    DefineCnnTailHdr();
    DefineSetPose();
    DefineSlamTransformationsParams();
    // Must stay before DefineSensorControlParams, which names this class as its base.
    DefineExposureParams();
    DefineSensorControlParams();
    // Must stay before DefineDeviceParamsExt, whose class derives from this one.
    DefineDeviceParams();
    DefineDeviceParamsExt();
}
