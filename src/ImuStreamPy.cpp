#include "ContainersPy.h"
#include "ImuStreamPy.h"

#include "Registration.h"

void BindImuStream(py::module_& m)
{
    ZelPy::StreamClass<CImuStreamPy> stream(m, "ImuS");
    stream.Constructors();
    stream.Init();
    stream.Common();
    // "GetFrame" comes with the IMU frame class
    // own: "Register", "Temperature", "ImuParams"
}
