// The depth stream ("DepthS") wrapper: the shared stream operations, and the depth stream's own
// initialisation, cropping, MIPI output, default post-processing mode and the parameters of its
// post-processing filters.
#pragma once

#include <cstdint>

#include "StreamPy.h"
#include "ImageFramePy.h"

class CDepthStreamPy : public CStreamPy<CDepthStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CDepthStreamPy() override = default;

    void Init(ZelDev::CDepthStream::EOutputFormat format, ZelDev::CDepthStream::EPostProcessing postProcessing,
              uint32_t number);
    void SetCroppingROI(uint32_t first, uint32_t second);
    // A plain number, not a post-processing value: 0 when the SDK leaves it unwritten.
    uint32_t DefaultPostProcessingMode() const;
    void StartMipi();
    void StopMipi();

    // The filter parameters: each read gives a new record, each write passes the caller's.
    ZEL_DECLARE_DISPARITY_PARAMS()
    ZEL_DECLARE_FILTER_PROPERTY(TemporalFilterParams, CTemporalFilterParams)
    ZEL_DECLARE_FILTER_PROPERTY(OutlierRemoveParams, COutlierRemoveParams)
    ZEL_DECLARE_FILTER_PROPERTY(HoleFillParams, CHoleFillFilterParams)
    ZEL_DECLARE_FILTER_PROPERTY(StaticTemporalParams, CStaticTemporalFilterParams)
    ZEL_DECLARE_FILTER_PROPERTY(BlobParams, CBlobFilterParams)
};
