/*
 * Binds the image stream class. Init and Start release the GIL around their SDK calls, while
 * SetCroppingROI keeps it. The OwnOperations hooks let DefSharedOperations define the stream's own
 * Init and flag-taking Start at the points the hook names give, and SetCroppingROI is added
 * afterwards on the class it returns.
 */
#include "BindingInternals.h"

#include "ImageStreamPy.h"

#include "CallbackPy.h"
#include "Registration.h"

void CImageStreamPy::Init(ZelDev::CImageStream::EOutputFormat format,
                          ZelDev::CImageStream::EPostProcessing postProcessing, uint32_t number)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(format, postProcessing, number));
}

// Starting may wait for the device.
void CImageStreamPy::Start(bool flag)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Start(flag));
}

void CImageStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_KIND_GUARD();
    // Any failing SDK result raises through the kind check.
    ZEL_KIND_CHECK(mStream->SetCroppingROI(first, second));
}

template <>
void ZelPy::InitStreamArea<CImageStreamPy>(py::module_&)
{
    using Image = CImageStreamPy;
    ZelPy::StreamClass<Image> stream;
    ZelPy::OwnOperations<Image> own;
    own.beforeStart = [](ZelPy::Class<Image>& cls) { cls.def("Init", &Image::Init); };
    own.beforeGetFrame = [](ZelPy::Class<Image>& cls) { cls.def("Start", &Image::Start); };
    ZelPy::Class<Image>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    cls.def("SetCroppingROI", &Image::SetCroppingROI);
}
