#include "ContainersPy.h"
#include "SlamStreamPy.h"

#include "EnumsPy.h"
#include "Registration.h"

void BindSlamStream(py::module_& m)
{
    ZelPy::StreamClass<CSlamStreamPy> stream(m, "SlamS");
    ZelPy::BindEnum<ZelDev::Slam::ECoordinateSystem>(stream.Class());
    stream.Constructors(/*withHandle=*/false);
    stream.Init();
    stream.Common();
    // own: "Init" (three forms)
    // "GetFrame" comes with the SLAM frame class
    // own: "Register", "TransformationsParams", "SetSlamPose", "LoadSlamMap", "SaveSlamMap", "SlamMap"
}
