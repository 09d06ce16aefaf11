// The binding functions that the module definition calls, one per class block or area, in the
// order of registration. Each is defined in the source of its wrapper area.
#pragma once

#include <pybind11/pybind11.h>

#include "ClassPy.h"

namespace py = pybind11;

// Containers (all 27 ahead of every class).
void BindContainers(py::module_& m);

// SDK parameter records.
void BindSensorParams(py::module_& m);
void BindVoxelFilterParams(py::module_& m);
void BindChannelControlParams(py::module_& m);
void BindHwChannel(py::module_& m);
void BindInjectorParams(py::module_& m);
void BindCnnLoadParams(py::module_& m);
void BindAutoExposureParams(py::module_& m);
void BindCropParams(py::module_& m);
void BindChannelDimensions(py::module_& m);
void BindEntityVersion(py::module_& m);
void BindDisparityParams(py::module_& m);
void BindTemporalFilterParams(py::module_& m);
void BindStaticTemporalFilterParams(py::module_& m);
void BindOutlierRemoveParams(py::module_& m);
void BindHoleFillFilterParams(py::module_& m);
void BindBlobFilterParams(py::module_& m);
void BindCnnImageDescriptor(py::module_& m);
void BindCevaFields(py::module_& m);
void BindSynopsysFields(py::module_& m);
void BindCnnFields(py::module_& m);
void BindCnnTailHdr(py::module_& m);
void BindSetPose(py::module_& m);
void BindSlamTransformationsParams(py::module_& m);
void BindExposureParams(py::module_& m);
void BindSensorControlParams(py::module_& m);
void BindDeviceParams(py::module_& m);
void BindDeviceParamsExt(py::module_& m);

// The error value.
void BindZelError(py::module_& m);

// The module's value records.
void BindPoint2D(py::module_& m);
void BindPoint2DFloat(py::module_& m);
void BindPoint3DFloat(py::module_& m);
void BindPoint3DRGB(py::module_& m);
void BindROIParams(py::module_& m);
void BindSensorControlROIParams(py::module_& m);
void BindAlternateProjectorMode(py::module_& m);

// The sensor's side.
void BindHwInformation(py::module_& m);
void BindCalibrIntrinsicData(py::module_& m);
void BindCalibrExtrinsicData(py::module_& m);
void BindCalibrCameraData(py::module_& m);
void BindCalibrOneSensorData(py::module_& m);
void BindCalibrImuIntrinsicData(py::module_& m);
void BindCalibrImuTemperatureData(py::module_& m);
void BindCalibrImuData(py::module_& m);
void BindCalibrationData(py::module_& m);
void BindZelSensor(py::module_& m);

// Frames and streams.
void BindBaseFrame(py::module_& m);
void BindImageFrame(py::module_& m);
void BindStereoImageFrame(py::module_& m);
void BindStereoFrame(py::module_& m);
void BindPointCloudFrame(py::module_& m);
void BindPointCloudStream(py::module_& m);
void BindHistogramROI(py::module_& m);
void BindHistogramFrame(py::module_& m);
void BindHistogramStream(py::module_& m);
void BindDepthStream(py::module_& m);
void BindImageStream(py::module_& m);
void BindStereoStream(py::module_& m);
void BindSlamFrame(py::module_& m);
void BindSlamMapPair(py::module_& m);
void BindSlamMap(py::module_& m);
void BindSlamStream(py::module_& m);
void BindFeaturesTrackingParsedData(py::module_& m);
void BindFeaturesTrackingProcessedData(py::module_& m);
void BindFeaturesTrackingFrame(py::module_& m);
void BindFeaturesTrackingStream(py::module_& m);
void BindImuFrame(py::module_& m);
void BindImuStream(py::module_& m);
void BindInjectionStream(py::module_& m);
void BindRecognizedFace(py::module_& m);
void BindDetectedObject(py::module_& m);
void BindClassificationData(py::module_& m);
void BindCnnAppFrame(py::module_& m);
void BindCnnAppStream(py::module_& m);
void BindCnnFrameHdr(py::module_& m);
void BindCnnFrame(py::module_& m);
void BindCnnStream(py::module_& m);
