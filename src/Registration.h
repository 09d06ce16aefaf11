// The functions that the module definition calls to add the members of the classes of one wrapper
// area, once every class is registered. Each is defined in the source of its area.
#pragma once

#include <pybind11/pybind11.h>

#include "BindingTypes.h"
#include "ClassPy.h"

namespace py = pybind11;

void InitContainers(py::module_& m);
void InitRecords(py::module_& m);
void InitZelError(py::module_& m);
void InitValueRecords(py::module_& m);
void InitHwInformation(py::module_& m);
void InitCalibration(py::module_& m);
void InitBaseFrame(py::module_& m);
void InitImageFrames(py::module_& m);
void InitStereoStream(py::module_& m);
void InitPointCloudStream(py::module_& m);
void InitHistogramStream(py::module_& m);
void InitDepthStream(py::module_& m);
void InitImageStream(py::module_& m);
void InitSlamStream(py::module_& m);
void InitFeaturesTrackingStream(py::module_& m);
void InitImuStream(py::module_& m);
void InitInjectionStream(py::module_& m);
void InitCnnAppStream(py::module_& m);
void InitCnnStream(py::module_& m);
void InitZelSensor(py::module_& m);
