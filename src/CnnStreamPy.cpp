#include "ContainersPy.h"
#include "CnnStreamPy.h"

#include "Registration.h"

void BindCnnStream(py::module_& m)
{
    ZelPy::StreamClass<CCnnStreamPy> stream(m, "CnnS");
    stream.Constructors();
    stream.Init();
    stream.Common();
    // "GetFrame" comes with the CNN frame class
    // own: "Register", "StopNetwork", "WriteData" (six forms)
}
