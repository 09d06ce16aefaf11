#include "ContainersPy.h"
#include "HistogramStreamPy.h"

#include "Registration.h"

void BindHistogramStream(py::module_& m)
{
    ZelPy::StreamClass<CHistogramStreamPy> stream(m, "HistogramS");
    stream.Constructors();
    stream.Init();
    stream.Common();
    // "GetFrame" comes with the histogram frame class
    // own: "Register"
}
