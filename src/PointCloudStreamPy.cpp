#include "ContainersPy.h"
#include "PointCloudStreamPy.h"

#include "EnumsPy.h"
#include "Registration.h"

void BindPointCloudStream(py::module_& m)
{
    ZelPy::StreamClass<CPointCloudStreamPy> stream(m, "PointCloudS");
    ZelPy::BindEnum<ZelDev::EPointCloudRegistationType>(stream.Class());
    stream.Constructors();
    // own: "Init" (three forms)
    stream.Common();
    // "GetFrame" comes with the point-cloud frame class
    // own: "Register", "PointCloudFPS", "DecimationFactor", "DisparityParams"
}
