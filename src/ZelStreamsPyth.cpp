// The module entry and the module definition: every container, class and enumeration of the
// Python interface registered in one fixed order, then the members of each, area by area. As
// every type is registered before any member, every signature names the Python classes of its
// types.
#include "BindingInternals.h"

#include <Python.h>

#include "CalibrationPy.h"
#include "CallbackHolders.h"
#include "ContainersPy.h"
#include "EnumsPy.h"
#include "HwInformationPy.h"
#include "Registration.h"
#include "StreamsPy.h"
#include "ValueRecordsPy.h"
#include "VersionCheck.h"
#include "ZelErrorPy.h"
#include "ZelSensorPy.h"

#if PY_MAJOR_VERSION != 3 || PY_MINOR_VERSION != 10
#error "ZelStreamsPyth is built for Python 3.10"
#endif

namespace
{
    // Every container, class and enumeration, without members, in the order of registration.
    void DeclareTypes(py::module_& m)
    {
        using namespace ZelDev;
        using ZelPy::BindEnums;
        using ZelPy::BindEnumScope;
        using ZelPy::Class;
        using ZelPy::DeclareFrame;
        using ZelPy::DeclareStream;
        using UCnnFields = CCnnTailHdr::UCnnFields;

        // The container types come first.
        ZelPy::DeclareMapViews(m);
// Each row of ZEL_CONTAINERS becomes one DeclareContainer call with the row's Python name; the
// Kind field of a row is not used here. Containers come first so that later signatures taking maps
// or vectors can name their Python classes.
#define ZEL_DECLARE_CONTAINER(Kind, Type, Name) ZelPy::DeclareContainer<ZelPy::Type>(m, Name);
        ZEL_CONTAINERS(ZEL_DECLARE_CONTAINER)
#undef ZEL_DECLARE_CONTAINER

        // Then the classes, each with the enumerations it holds.
        BindEnumScope<CImageFormatPy, EImageFormat>(m, "EImageFormat");
        // Each BindEnumScope row registers its scope class under the given Python name, together
        // with the enumeration named in its second argument.
        BindEnumScope<CErrorCodePy, EErrorCodeExt>(m, "EErrorCode");
        BindEnumScope<CSensorModelPy, ESensorModel>(m, "ESensorModel");
        BindEnumScope<CPointCloudFormatPy, EPointCloudFrameFormat>(m, "EPointCloudFormat");
        BindEnumScope<CSensorRolePy, ESensorRole>(m, "ESensorRole");
        Class<CSensorParams>(m, "SensorParams");
        Class<CVoxelFilterParams>(m, "VoxelFilterParams");
        BindEnumScope<CChannelTypePy, EChannelType>(m, "EChannelType");
        BindEnumScope<CSensorResolutionPy, ESensorResolution>(m, "ESensorResolution");
        BindEnumScope<CInterleaveModePy, EInterleaveMode>(m, "EInterleaveMode");
        Class<CChannelControlParams>(m, "ChannelControlParams");
        Class<CHwChannel>(m, "HwChannel");
        Class<CInjectorParams>(m, "InjectorParams");
        BindEnumScope<CInjectionTypePy, EInjectionType>(m, "EInjectionType");
        // Class<CCnnLoadParams> runs first as the argument, so the class exists before BindEnums
        // adds its eight nested enumerations to it.
        BindEnums<CCnnLoadParams::ECnnNetworkEngineType, CCnnLoadParams::ECnnInputImageRawScale,
                  CCnnLoadParams::ECnnChannelSwap, CCnnLoadParams::ECnnResultsFormat, CCnnLoadParams::ECnnNetType,
                  CCnnLoadParams::ECNNBitAccuracy, CCnnLoadParams::ECnnProcessingFlags, CCnnLoadParams::ECnnVersion>(
            Class<CCnnLoadParams>(m, "CnnLoadParams"));
        Class<CAutoExposureParams>(m, "AutoExposureParams");
        Class<CCropParams>(m, "CropParams");
        Class<CChannelDimensions>(m, "ChannelDimensions");
        BindEnums<CEntityVersion::EEntitiesID>(Class<CEntityVersion>(m, "EEntityVersion"));
        Class<CDisparityParams>(m, "DisparityParams");
        Class<CTemporalFilterParams>(m, "TemporalFilterParams");
        Class<CStaticTemporalFilterParams>(m, "StaticTemporalFilterParams");
        Class<COutlierRemoveParams>(m, "OutlierRemoveParams");
        Class<CHoleFillFilterParams>(m, "HoleFillFilterParams");
        Class<CBlobFilterParams>(m, "BlobFilterParams");
        BindEnumScope<CStreamStatePy, EStreamState>(m, "EStreamState");
        BindEnumScope<CImageFormatFwPy, FW_QXCFG_formatE>(m, "EImageFormatFw");
        BindEnumScope<CInterliveModeFwPy, FW_QXCFG_interModeE>(m, "EInterliveModeFw");
        Class<CCnnImageDescriptor>(m, "CnnImageDescriptor");
        // The two field classes and the union that holds them are registered before CCnnTailHdr,
        // the class that contains them.
        Class<UCnnFields::CCevaFields>(m, "CevaFields");
        Class<UCnnFields::CSynopsysFields>(m, "SynopsysFields");
        Class<UCnnFields>(m, "CnnFields");
        Class<CCnnTailHdr>(m, "CnnTailHdr");
        BindEnumScope<CESetModePy, Slam::ESetMode>(m, "ESlamSetMode");
        Class<Slam::CSetPose>(m, "SetPose");
        Class<CZelErrorPy>(m, "ZelError");
        // The base frame's Python name comes from FrameKind instead of a literal.
        Class<CBaseFramePy>(m, ZelPy::FrameKind<CBaseFramePy>::kName);
        // pybind11's buffer_protocol tag is given only to these two frame classes, so only they
        // can expose their contents through Python's buffer interface.
        DeclareFrame<CImageFramePy>(m, py::buffer_protocol());
        DeclareFrame<CStereoImagePy>(m, py::buffer_protocol());
        DeclareFrame<CStereoFramePy>(m);
        DeclareFrame<CPointCloudFramePy>(m);
        BindEnums<EPointCloudRegistationType>(DeclareStream<CPointCloudStreamPy>(m));
        Class<CHistogramROIPy>(m, "HistogramROI");
        DeclareFrame<CHistogramFramePy>(m);
        DeclareStream<CHistogramStreamPy>(m);
        BindEnums<EDepthOutputFormat, EDepthPostProcessing>(DeclareStream<CDepthStreamPy>(m));
        BindEnums<EImageOutputFormat, EImagePostProcessing>(DeclareStream<CImageStreamPy>(m));
        BindEnums<EStereoOutputFormat>(DeclareStream<CStereoStreamPy>(m));
        BindEnums<ESlamState, ESlamInternalState>(DeclareFrame<CSlamFramePy>(m));
        Class<Slam::CTransformationsParams>(m, "SlamTransformationsParams");
        Class<CSlamMapPairPy>(m, "SlamMapPair");
        Class<CSlamMapPy>(m, "SlamMap");
        BindEnums<Slam::ECoordinateSystem>(DeclareStream<CSlamStreamPy>(m));
        Class<CFeaturesTrackingParsedDataPy>(m, "FeaturesTrackingParsedData");
        // The second template argument is the Python base class. pybind11 needs the base
        // registered before the derived class, which is why CFeaturesTrackingParsedDataPy comes on
        // the line above (the same holds for Point3DRGB, SensorControlParams and DeviceParamsExt).
        Class<CFeaturesTrackingProcessedDataPy, CFeaturesTrackingParsedDataPy>(m, "FeaturesTrackingProcessedData");
        DeclareFrame<CFeaturesTrackingFramePy>(m);
        BindEnums<FeaturesTracking::EOutputType>(DeclareStream<CFeaturesTrackingStreamPy>(m));
        BindEnums<EImuType>(DeclareFrame<CImuFramePy>(m));
        DeclareStream<CImuStreamPy>(m);
        DeclareStream<CInjectionStreamPy>(m);
        Class<CRecognizedFacePy>(m, "RecognizedFace");
        Class<CDetectedObjectPy>(m, "DetectedObject");
        Class<CCnnAppFrame::CClassificationData>(m, "ClassificationData");
        BindEnums<ECnnAppOutputType, ECnnAppFacePose>(DeclareFrame<CCnnAppFramePy>(m));
        DeclareStream<CCnnAppStreamPy>(m);
        Class<CCnnFrameHdrPy>(m, "CnnFrameHdr");
        DeclareFrame<CCnnFramePy>(m);
        DeclareStream<CCnnStreamPy>(m);
        Class<CHwInformationPy>(m, "HwInformation");
        Class<CPoint2DPy>(m, "Point2D");
        Class<CPoint2DFloatPy>(m, "Point2DFloat");
        Class<CPoint3DFloatPy>(m, "Point3DFloat");
        Class<C3DRGBPy, CPoint3DFloatPy>(m, "Point3DRGB");
        Class<CROIParamsPy>(m, "ROIParams");
        Class<CSensorControlROIParamsPy>(m, "SensorControlROIParams");
        Class<CExposureParams>(m, "ExposureParams");
        Class<CSensorControlParams, CExposureParams>(m, "SensorControlParams");
        BindEnums<ECameraModel>(Class<CCalibrationCameraIntrinsicDataPy>(m, "CalibrIntrinsicData"));
        Class<CCalibrationCameraExtrinsicDataPy>(m, "CalibrExtrinsicData");
        Class<CCalibrationCameraDataPy>(m, "CalibrCameraData");
        Class<CCalibrationOneSensorDataPy>(m, "CalibrOneSensorData");
        Class<CCalibrationImuIntrinsicDataPy>(m, "CalibrImuIntrinsicData");
        Class<CalibrImuTemperatureDataPy>(m, "CalibrImuTemperatureData");
        Class<CCalibrationImuDataPy>(m, "CalibrImuData");
        Class<CCalibrationDataPy>(m, "CalibrationData");
        Class<CAlternateProjectorModePy>(m, "AlternateProjectorMode");
        Class<CDeviceParams>(m, "DeviceParams");
        Class<CDeviceParamsExt, CDeviceParams>(m, "DeviceParamsExt");
        // The sensor class comes last, holding its five enumerations.
        BindEnums<ESensorState, ESensorTemperatureType, EConnectionState, EProjectorLevel, EProjectors>(
            Class<CZelSensorPy>(m, "ZelSensor"));
    }
}

// Builds the module in a fixed order: the exit hook, then every type, then the members of each
// area, then GuardBaseConstructors.
void pybind11_init_ZelStreamsPyth(py::module_& m)
{
    // The callables stored for the SDK's threads are released while the interpreter still runs.
    ZelPy::InstallCallbackExitHook();

    // Must come before any Init call, because the member signatures refer to these types.
    DeclareTypes(m);

    // The members, one area (one source) at a time.
    InitContainers(m);
    InitRecords(m);
    InitZelError(m);
    InitValueRecords(m);
    InitHwInformation(m);
    InitCalibration(m);
    InitBaseFrame(m);
    InitImageFrames(m);
// Each row of ZEL_STREAM_KINDS becomes InitStreamArea for its stream class; the other fields of
// the row are ignored.
#define ZEL_INIT_STREAM_AREA(StreamPy, ...) ZelPy::InitStreamArea<StreamPy>(m);
    ZEL_STREAM_KINDS(ZEL_INIT_STREAM_AREA)
#undef ZEL_INIT_STREAM_AREA
    InitZelSensor(m);

    // Runs only after every class and member has been registered.
    ZelPy::GuardBaseConstructors();
}

// The entry point is written out by hand so that the interpreter version is checked before any
// pybind11 object is made.
extern "C" PYBIND11_EXPORT PyObject* PyInit_ZelStreamsPyth()
{
    // Py_GetVersion gives text such as "3.10.12 (main, ...)". The tests show that
    // PythonVersionMatches accepts it by its major and minor numbers only: "3.10" passes, while
    // "3.100.0" and "3.1" fail.
    const char* runtimeVersion = Py_GetVersion();
    if (!ZelPy::PythonVersionMatches(runtimeVersion))
    {
        PyErr_Format(PyExc_ImportError,
                     "Python version mismatch: module was compiled for Python %s, "
                     "but the interpreter version is incompatible: %s.",
                     ZelPy::kCompiledPythonVersion, runtimeVersion);
        // Returning null with the error set makes the import statement raise that ImportError.
        return nullptr;
    }
    ZelPy::Internals::SetUpLibrary();
    // The definition is static because pybind11 keeps a pointer to it for the life of the module.
    static PyModuleDef moduleDef;
    try
    {
        // The name must match the PyInit_ suffix, since Python's import machinery finds the module
        // by that name.
        auto m = py::module_::create_extension_module("ZelStreamsPyth", nullptr, &moduleDef);
        pybind11_init_ZelStreamsPyth(m);
        return m.ptr();
    }
    catch (py::error_already_set& e)
    {
        // The pending Python error becomes the cause of a new ImportError reading "initialization
        // failed".
        py::raise_from(e, PyExc_ImportError, "initialization failed");
    }
    catch (const std::exception& e)
    {
        // Any other std::exception is turned into an ImportError carrying its what() text.
        py::set_error(PyExc_ImportError, e.what());
    }
    // This line is reached only after one of the catches, so the ImportError they set is what the
    // import reports.
    return nullptr;
}
