#include "ContainersPy.h"
#include "StereoStreamPy.h"

#include "EnumsPy.h"
#include "Registration.h"

void BindStereoStream(py::module_& m)
{
    ZelPy::StreamClass<CStereoStreamPy> stream(m, "StereoS");
    ZelPy::BindEnum<ZelDev::EStereoOutputFormat>(stream.Class());
    stream.Constructors();
    stream.Init();
    // own: "Init"(format)
    stream.Common();
    // own: "Start"(flag)
    // "GetFrame" comes with the stereo frame class
    // own: "Register", "SetCroppingROI"
}
