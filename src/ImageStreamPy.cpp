#include "ContainersPy.h"
#include "ImageStreamPy.h"

#include "CallbackPy.h"
#include "EnumsPy.h"
#include "Registration.h"

void BindImageStream(py::module_& m)
{
    ZelPy::StreamClass<CImageStreamPy> stream(m, "ImageS");
    ZelPy::BindEnum<ZelDev::EImageOutputFormat>(stream.Class());
    ZelPy::BindEnum<ZelDev::EImagePostProcessing>(stream.Class());
    stream.Constructors();
    stream.Init();
    // own: "Init"(format, postProcessing, number)
    stream.Common();
    // own: "Start"(flag)
    stream.GetFrame();
    ZelPy::DefRegister(stream.Class(), ZEL_HERE);
    // own: "SetCroppingROI"
}
