#include "ContainersPy.h"
#include "ImageStreamPy.h"

#include "CallbackPy.h"
#include "EnumsPy.h"
#include "Registration.h"

#define ZEL_IMAGE_GUARD()                                                                                  \
    ZEL_GUARD(mStream, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed", "Image Stream hasn't initilized")

void CImageStreamPy::Init(ZelDev::CImageStream::EOutputFormat format,
                          ZelDev::CImageStream::EPostProcessing postProcessing, uint32_t number)
{
    ZEL_IMAGE_GUARD();
    ZEL_CHECK(ZelPy::WithoutGil([&] { return mStream->Init(format, postProcessing, number); }), "err");
}

// Starting may wait for the device.
void CImageStreamPy::Start(bool flag)
{
    ZEL_IMAGE_GUARD();
    ZEL_CHECK(ZelPy::WithoutGil([&] { return mStream->Start(flag); }), "err");
}

void CImageStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_IMAGE_GUARD();
    ZEL_CHECK(mStream->SetCroppingROI(first, second), "err");
}

void BindImageStream(py::module_& m)
{
    using Image = CImageStreamPy;
    ZelPy::StreamClass<Image> stream(m, "ImageS");
    ZelPy::Class<Image>& cls = stream.Class();
    ZelPy::BindEnum<ZelDev::EImageOutputFormat>(cls);
    ZelPy::BindEnum<ZelDev::EImagePostProcessing>(cls);
    stream.Constructors();
    stream.Init();
    cls.def("Init", &Image::Init);
    stream.Common();
    cls.def("Start", &Image::Start);
    stream.GetFrame();
    ZelPy::DefRegister(cls, ZEL_HERE);
    cls.def("SetCroppingROI", &Image::SetCroppingROI);
}
