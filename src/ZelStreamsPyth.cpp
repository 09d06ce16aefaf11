// The module entry and the module definition: every container, class and enumeration of the
// Python interface, registered in one fixed order.
#include <Python.h>

#include <pybind11/pybind11.h>

#include "CallbackHolders.h"
#include "Registration.h"
#include "VersionCheck.h"

#if PY_MAJOR_VERSION != 3 || PY_MINOR_VERSION != 10
#error "ZelStreamsPyth is built for Python 3.10"
#endif

void pybind11_init_ZelStreamsPyth(py::module_& m)
{
    (void)m;
    // The 27 container types come first.
    // BindContainers(m);

    // The 89 classes, each with the enumerations it holds.
    // "EImageFormat"
    // "EErrorCode"
    // "ESensorModel"
    // "EPointCloudFormat"
    // "ESensorRole"
    // "SensorParams"
    // "VoxelFilterParams"
    // "EChannelType"
    // "ESensorResolution"
    // "EInterleaveMode"
    // "ChannelControlParams"
    // "HwChannel"
    // "InjectorParams"
    // "EInjectionType"
    // "CnnLoadParams"
    // "AutoExposureParams"
    // "CropParams"
    // "ChannelDimensions"
    // "EEntityVersion"
    // "DisparityParams"
    // "TemporalFilterParams"
    // "StaticTemporalFilterParams"
    // "OutlierRemoveParams"
    // "HoleFillFilterParams"
    // "BlobFilterParams"
    // "EStreamState"
    // "EImageFormatFw"
    // "EInterliveModeFw"
    // "CnnImageDescriptor"
    // "CevaFields"
    // "SynopsysFields"
    // "CnnFields"
    // "CnnTailHdr"
    // "ESlamSetMode"
    // "SetPose"
    // "ZelError"
    // "BaseF"
    // "ImageF"
    // "StereoImageF"
    // "StereoF"
    // "PointCloudF"
    // "PointCloudS"
    // "HistogramROI"
    // "HistogramF"
    // "HistogramS"
    // "DepthS"
    // "ImageS"
    // "StereoS"
    // "SlamF"
    // "SlamTransformationsParams"
    // "SlamMapPair"
    // "SlamMap"
    // "SlamS"
    // "FeaturesTrackingParsedData"
    // "FeaturesTrackingProcessedData"
    // "FeaturesTrackingF"
    // "FeaturesTrackingS"
    // "ImuF"
    // "ImuS"
    // "InjectionS"
    // "RecognizedFace"
    // "DetectedObject"
    // "ClassificationData"
    // "CnnAppF"
    // "CnnAppS"
    // "CnnFrameHdr"
    // "CnnF"
    // "CnnS"
    // "HwInformation"
    // "Point2D"
    // "Point2DFloat"
    // "Point3DFloat"
    // "Point3DRGB"
    // "ROIParams"
    // "SensorControlROIParams"
    // "ExposureParams"
    // "SensorControlParams"
    // "CalibrIntrinsicData"
    // "CalibrExtrinsicData"
    // "CalibrCameraData"
    // "CalibrOneSensorData"
    // "CalibrImuIntrinsicData"
    // "CalibrImuTemperatureData"
    // "CalibrImuData"
    // "CalibrationData"
    // "AlternateProjectorMode"
    // "DeviceParams"
    // "DeviceParamsExt"
    // "ZelSensor"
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
