/*
 * Binds the SDK depth stream to Python. Each member function runs the kind guard, forwards its
 * arguments to mStream and passes the SDK result through a kind check macro; the getter returns
 * the value the SDK wrote into a local. InitStreamArea then builds the Python class from the
 * shared stream operations and adds the depth stream's own Init, cropping, MIPI calls, default
 * mode and filter properties. Init, StartMipi and StopMipi use the _WITHOUT_GIL form of the check,
 * while SetCroppingROI and the mode getter use the plain form.
 */
#include "BindingInternals.h"

#include "DepthStreamPy.h"

#include "CallbackPy.h"
#include "Registration.h"

void CDepthStreamPy::Init(ZelDev::CDepthStream::EOutputFormat format,
                          ZelDev::CDepthStream::EPostProcessing postProcessing, uint32_t number)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->Init(format, postProcessing, number));
}

void CDepthStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK(mStream->SetCroppingROI(first, second));
}

uint32_t CDepthStreamPy::DefaultPostProcessingMode() const
{
    ZEL_KIND_GUARD();
    uint32_t mode = 0;
    ZEL_KIND_CHECK(mStream->GetDefaultPostProcessingMode(mode));
    return mode;
}

// Starting and stopping the MIPI output may wait for the device.
void CDepthStreamPy::StartMipi()
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->StartMipi());
}

void CDepthStreamPy::StopMipi()
{
    ZEL_KIND_GUARD();
    ZEL_KIND_CHECK_WITHOUT_GIL(mStream->StopMipi());
}

ZEL_DEFINE_DISPARITY_PARAMS(CDepthStreamPy)
ZEL_DEFINE_FILTER_PROPERTY(CDepthStreamPy, TemporalFilterParams, CTemporalFilterParams)
ZEL_DEFINE_FILTER_PROPERTY(CDepthStreamPy, OutlierRemoveParams, COutlierRemoveParams)
ZEL_DEFINE_FILTER_PROPERTY(CDepthStreamPy, HoleFillParams, CHoleFillFilterParams)
ZEL_DEFINE_FILTER_PROPERTY(CDepthStreamPy, StaticTemporalParams, CStaticTemporalFilterParams)
ZEL_DEFINE_FILTER_PROPERTY(CDepthStreamPy, BlobParams, CBlobFilterParams)

template <>
void ZelPy::InitStreamArea<CDepthStreamPy>(py::module_&)
{
    using Depth = CDepthStreamPy;
    ZelPy::StreamClass<Depth> stream;
    ZelPy::OwnOperations<Depth> own;
    own.sharedInit = false;
    // With sharedInit off, the only Init this file binds is the one in this lambda, which puts the
    // three-argument Depth::Init on the class that DefSharedOperations is building.
    own.beforeStart = [](ZelPy::Class<Depth>& cls) { cls.def("Init", &Depth::Init); };
    ZelPy::Class<Depth>& cls = ZelPy::DefSharedOperations(stream, ZEL_HERE, own);
    cls.def("SetCroppingROI", &Depth::SetCroppingROI);
    cls.def_property_readonly("DefaultPostProcessingMode", &Depth::DefaultPostProcessingMode);
    cls.def("StartMipi", &Depth::StartMipi);
    cls.def("StopMipi", &Depth::StopMipi);
    // Each filter name is overloaded as a getter and a setter, so the two identical addresses are
    // resolved by DefOverloadedProperty's parameter types into one read and one write.
    ZelPy::DefOverloadedProperty(cls, "BlobParams", &Depth::BlobParams, &Depth::BlobParams);
    ZelPy::DefOverloadedProperty(cls, "StaticTemporalParams", &Depth::StaticTemporalParams,
                                 &Depth::StaticTemporalParams);
    ZelPy::DefOverloadedProperty(cls, "HoleFillParams", &Depth::HoleFillParams, &Depth::HoleFillParams);
    ZelPy::DefOverloadedProperty(cls, "OutlierRemoveParams", &Depth::OutlierRemoveParams, &Depth::OutlierRemoveParams);
    ZelPy::DefOverloadedProperty(cls, "TemporalFilterParams", &Depth::TemporalFilterParams,
                                 &Depth::TemporalFilterParams);
    ZelPy::DefOverloadedProperty(cls, "DisparityParams", &Depth::DisparityParams, &Depth::DisparityParams);
}
