#include "ContainersPy.h"
#include "DepthStreamPy.h"

#include "CallbackPy.h"
#include "EnumsPy.h"
#include "Registration.h"

#define ZEL_DEPTH_GUARD()                                                                                  \
    ZEL_GUARD(mStream, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed", "Depth Stream hasn't initilized")

void CDepthStreamPy::Init(ZelDev::CDepthStream::EOutputFormat format,
                          ZelDev::CDepthStream::EPostProcessing postProcessing, uint32_t number)
{
    ZEL_DEPTH_GUARD();
    ZEL_CHECK(ZelPy::WithoutGil([&] { return mStream->Init(format, postProcessing, number); }), "err");
}

void CDepthStreamPy::SetCroppingROI(uint32_t first, uint32_t second)
{
    ZEL_DEPTH_GUARD();
    ZEL_CHECK(mStream->SetCroppingROI(first, second), "err");
}

uint32_t CDepthStreamPy::DefaultPostProcessingMode() const
{
    ZEL_DEPTH_GUARD();
    uint32_t mode = 0;
    ZEL_CHECK(mStream->GetDefaultPostProcessingMode(mode), "err");
    return mode;
}

// Starting and stopping the MIPI output may wait for the device.
void CDepthStreamPy::StartMipi()
{
    ZEL_DEPTH_GUARD();
    ZEL_CHECK(ZelPy::WithoutGil([this] { return mStream->StartMipi(); }), "err");
}

void CDepthStreamPy::StopMipi()
{
    ZEL_DEPTH_GUARD();
    ZEL_CHECK(ZelPy::WithoutGil([this] { return mStream->StopMipi(); }), "err");
}

template <class Params>
Params CDepthStreamPy::ReadFilter(ZelDev::CZelError (ZelDev::CDepthFilterControl::*get)(Params&)) const
{
    ZEL_DEPTH_GUARD();
    Params ret;
    ZelDev::CDepthFilterControl& filters = *mStream;
    ZEL_CHECK((filters.*get)(ret), "err");
    return ret;
}

template <class Params>
void CDepthStreamPy::WriteFilter(ZelDev::CZelError (ZelDev::CDepthFilterControl::*set)(const Params&),
                                 const Params& params)
{
    ZEL_DEPTH_GUARD();
    ZelDev::CDepthFilterControl& filters = *mStream;
    ZEL_CHECK((filters.*set)(params), "err");
}

#define ZEL_DEPTH_FILTER(Property, Record, Get, Set)                                                       \
    ZelDev::Record CDepthStreamPy::Property() const { return ReadFilter(&ZelDev::CDepthFilterControl::Get); } \
    void CDepthStreamPy::Property(const ZelDev::Record& params)                                            \
    {                                                                                                      \
        WriteFilter(&ZelDev::CDepthFilterControl::Set, params);                                            \
    }
ZEL_DEPTH_FILTER(DisparityParams, CDisparityParams, GetDisparityParams, SetDisparityParams)
ZEL_DEPTH_FILTER(TemporalFilterParams, CTemporalFilterParams, GetTemporalFilterParams, SetTemporalFilterParams)
ZEL_DEPTH_FILTER(OutlierRemoveParams, COutlierRemoveParams, GetOutlierRemoveParams, SetOutlierRemoveParams)
ZEL_DEPTH_FILTER(HoleFillParams, CHoleFillFilterParams, GetHoleFillParams, SetHoleFillParams)
ZEL_DEPTH_FILTER(StaticTemporalParams, CStaticTemporalFilterParams, GetStaticTemporalParams, SetStaticTemporalParams)
ZEL_DEPTH_FILTER(BlobParams, CBlobFilterParams, GetBlobParams, SetBlobParams)
#undef ZEL_DEPTH_FILTER

namespace
{
    // A read-write property over a getter and a setter member of the same name.
    template <class Params>
    void DefFilter(ZelPy::Class<CDepthStreamPy>& cls, const char* name,
                   Params (CDepthStreamPy::*get)() const, void (CDepthStreamPy::*set)(const Params&))
    {
        cls.def_property(name, get, set);
    }
}

void BindDepthStream(py::module_& m)
{
    using Depth = CDepthStreamPy;
    ZelPy::StreamClass<Depth> stream(m, "DepthS");
    ZelPy::Class<Depth>& cls = stream.Class();
    ZelPy::BindEnum<ZelDev::EDepthOutputFormat>(cls);
    ZelPy::BindEnum<ZelDev::EDepthPostProcessing>(cls);
    stream.Constructors();
    cls.def("Init", &Depth::Init);
    stream.Common();
    stream.GetFrame();
    ZelPy::DefRegister(cls, ZEL_HERE);
    cls.def("SetCroppingROI", &Depth::SetCroppingROI);
    cls.def_property_readonly("DefaultPostProcessingMode", &Depth::DefaultPostProcessingMode);
    cls.def("StartMipi", &Depth::StartMipi);
    cls.def("StopMipi", &Depth::StopMipi);
    DefFilter(cls, "BlobParams", &Depth::BlobParams, &Depth::BlobParams);
    DefFilter(cls, "StaticTemporalParams", &Depth::StaticTemporalParams, &Depth::StaticTemporalParams);
    DefFilter(cls, "HoleFillParams", &Depth::HoleFillParams, &Depth::HoleFillParams);
    DefFilter(cls, "OutlierRemoveParams", &Depth::OutlierRemoveParams, &Depth::OutlierRemoveParams);
    DefFilter(cls, "TemporalFilterParams", &Depth::TemporalFilterParams, &Depth::TemporalFilterParams);
    DefFilter(cls, "DisparityParams", &Depth::DisparityParams, &Depth::DisparityParams);
}
