// The functions that the module definition calls to add the members of the classes of one wrapper
// area, once every class is registered. Each is defined in the source of its area.
#pragma once

#include "BindingInternals.h"

#include "BindingTypes.h"
#include "ClassPy.h"
#include "StreamKinds.h"

namespace py = pybind11;

void InitContainers(py::module_& m);
void InitRecords(py::module_& m);
void InitZelError(py::module_& m);
void InitValueRecords(py::module_& m);
void InitHwInformation(py::module_& m);
void InitCalibration(py::module_& m);
void InitBaseFrame(py::module_& m);
void InitImageFrames(py::module_& m);
void InitZelSensor(py::module_& m);

namespace ZelPy
{
    // The members of a stream kind's area: its stream class and the classes that only the kind
    // uses. Each kind's source defines its own.
    template <class StreamPy>
    void InitStreamArea(py::module_& m);
#define ZEL_DECLARE_STREAM_AREA(StreamPy, ...) template <> void InitStreamArea<StreamPy>(py::module_& m);
    ZEL_STREAM_KINDS(ZEL_DECLARE_STREAM_AREA)
#undef ZEL_DECLARE_STREAM_AREA
}
