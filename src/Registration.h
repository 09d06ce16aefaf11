// The binding functions that the module definition calls, one per class block or area, in the
// order of registration. Each is defined in the source of its wrapper area.
#pragma once

#include <pybind11/pybind11.h>

namespace py = pybind11;
