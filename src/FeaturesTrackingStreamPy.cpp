#include "ContainersPy.h"
#include "FeaturesTrackingStreamPy.h"

#include "EnumsPy.h"
#include "Registration.h"

void BindFeaturesTrackingStream(py::module_& m)
{
    ZelPy::StreamClass<CFeaturesTrackingStreamPy> stream(m, "FeaturesTrackingS");
    ZelPy::BindEnum<ZelDev::FeaturesTracking::EOutputType>(stream.Class());
    stream.Constructors();
    stream.Init();
    stream.Common();
    // own: "Init"
    // "GetFrame" comes with the features-tracking frame class
    // own: "Register", "SetCroppingROI"
}
