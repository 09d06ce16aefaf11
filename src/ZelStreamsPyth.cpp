// The module entry and the module definition: every container, class and enumeration of the
// Python interface, registered in one fixed order.
#include <Python.h>

#include <pybind11/pybind11.h>

#include "CallbackHolders.h"
#include "ContainersPy.h"
#include "EnumsPy.h"
#include "Registration.h"
#include "VersionCheck.h"

#if PY_MAJOR_VERSION != 3 || PY_MINOR_VERSION != 10
#error "ZelStreamsPyth is built for Python 3.10"
#endif

void pybind11_init_ZelStreamsPyth(py::module_& m)
{
    // The callables stored for the SDK's threads are released while the interpreter still runs.
    ZelPy::InstallCallbackExitHook();

    // The 27 container types come first.
    BindContainers(m);

    // The 89 classes, each with the enumerations it holds.
    ZelPy::BindEnumScope<CImageFormatPy, ZelDev::EImageFormat>(m, "EImageFormat");
    ZelPy::BindEnumScope<CErrorCodePy, ZelDev::EErrorCodeExt>(m, "EErrorCode");
    ZelPy::BindEnumScope<CSensorModelPy, ZelDev::ESensorModel>(m, "ESensorModel");
    ZelPy::BindEnumScope<CPointCloudFormatPy, ZelDev::EPointCloudFrameFormat>(m, "EPointCloudFormat");
    ZelPy::BindEnumScope<CSensorRolePy, ZelDev::ESensorRole>(m, "ESensorRole");
    BindSensorParams(m);
    BindVoxelFilterParams(m);
    ZelPy::BindEnumScope<CChannelTypePy, ZelDev::EChannelType>(m, "EChannelType");
    ZelPy::BindEnumScope<CSensorResolutionPy, ZelDev::ESensorResolution>(m, "ESensorResolution");
    ZelPy::BindEnumScope<CInterleaveModePy, ZelDev::EInterleaveMode>(m, "EInterleaveMode");
    BindChannelControlParams(m);
    BindHwChannel(m);
    BindInjectorParams(m);
    ZelPy::BindEnumScope<CInjectionTypePy, ZelDev::EInjectionType>(m, "EInjectionType");
    BindCnnLoadParams(m);
    BindAutoExposureParams(m);
    BindCropParams(m);
    BindChannelDimensions(m);
    BindEntityVersion(m);
    BindDisparityParams(m);
    BindTemporalFilterParams(m);
    BindStaticTemporalFilterParams(m);
    BindOutlierRemoveParams(m);
    BindHoleFillFilterParams(m);
    BindBlobFilterParams(m);
    ZelPy::BindEnumScope<CStreamStatePy, ZelDev::EStreamState>(m, "EStreamState");
    ZelPy::BindEnumScope<CImageFormatFwPy, ZelDev::FW_QXCFG_formatE>(m, "EImageFormatFw");
    ZelPy::BindEnumScope<CInterliveModeFwPy, ZelDev::FW_QXCFG_interModeE>(m, "EInterliveModeFw");
    BindCnnImageDescriptor(m);
    BindCevaFields(m);
    BindSynopsysFields(m);
    BindCnnFields(m);
    BindCnnTailHdr(m);
    ZelPy::BindEnumScope<CESetModePy, ZelDev::Slam::ESetMode>(m, "ESlamSetMode");
    BindSetPose(m);
    BindZelError(m);
    BindBaseFrame(m);
    BindImageFrame(m);
    BindStereoImageFrame(m);
    BindStereoFrame(m);
    BindPointCloudFrame(m);
    BindPointCloudStream(m);
    BindHistogramROI(m);
    BindHistogramFrame(m);
    BindHistogramStream(m);
    BindDepthStream(m);
    BindImageStream(m);
    BindStereoStream(m);
    BindSlamFrame(m);
    BindSlamTransformationsParams(m);
    BindSlamMapPair(m);
    BindSlamMap(m);
    BindSlamStream(m);
    BindFeaturesTrackingParsedData(m);
    BindFeaturesTrackingProcessedData(m);
    BindFeaturesTrackingFrame(m);
    BindFeaturesTrackingStream(m);
    BindImuFrame(m);
    BindImuStream(m);
    BindInjectionStream(m);
    BindRecognizedFace(m);
    BindDetectedObject(m);
    BindClassificationData(m);
    BindCnnAppFrame(m);
    BindCnnAppStream(m);
    BindCnnFrameHdr(m);
    BindCnnFrame(m);
    BindCnnStream(m);
    BindHwInformation(m);
    BindPoint2D(m);
    BindPoint2DFloat(m);
    BindPoint3DFloat(m);
    BindPoint3DRGB(m);
    BindROIParams(m);
    BindSensorControlROIParams(m);
    BindExposureParams(m);
    BindSensorControlParams(m);
    BindCalibrIntrinsicData(m);
    BindCalibrExtrinsicData(m);
    BindCalibrCameraData(m);
    BindCalibrOneSensorData(m);
    BindCalibrImuIntrinsicData(m);
    BindCalibrImuTemperatureData(m);
    BindCalibrImuData(m);
    BindCalibrationData(m);
    BindAlternateProjectorMode(m);
    BindDeviceParams(m);
    BindDeviceParamsExt(m);
    BindZelSensor(m);
}

extern "C" PYBIND11_EXPORT PyObject* PyInit_ZelStreamsPyth()
{
    const char* runtimeVersion = Py_GetVersion();
    if (!ZelPy::PythonVersionMatches(runtimeVersion))
    {
        PyErr_Format(PyExc_ImportError,
                     "Python version mismatch: module was compiled for Python %s, "
                     "but the interpreter version is incompatible: %s.",
                     ZelPy::kCompiledPythonVersion, runtimeVersion);
        return nullptr;
    }
    pybind11::detail::get_internals();
    static PyModuleDef moduleDef;
    try
    {
        auto m = py::module_::create_extension_module("ZelStreamsPyth", nullptr, &moduleDef);
        pybind11_init_ZelStreamsPyth(m);
        return m.ptr();
    }
    catch (py::error_already_set& e)
    {
        py::raise_from(e, PyExc_ImportError, "initialization failed");
    }
    catch (const std::exception& e)
    {
        py::set_error(PyExc_ImportError, e.what());
    }
    return nullptr;
}
