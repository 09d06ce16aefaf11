// The depth stream ("DepthS") wrapper: the shared stream operations, and the depth stream's own
// initialisation, cropping, MIPI output, default post-processing mode and the parameters of its
// post-processing filters.
#pragma once

#include <cstdint>

#include "StreamPy.h"
#include "ImageFramePy.h"

class CDepthStreamPy : public CStreamPy<ZelDev::CDepthStream, ZelDev::CImageFrame, CDepthStreamPy, CImageFramePy>
{
public:
    using CStreamPy<ZelDev::CDepthStream, ZelDev::CImageFrame, CDepthStreamPy, CImageFramePy>::CStreamPy;
    ~CDepthStreamPy() override = default;

    void Init(ZelDev::CDepthStream::EOutputFormat format, ZelDev::CDepthStream::EPostProcessing postProcessing,
              uint32_t number);
    void SetCroppingROI(uint32_t first, uint32_t second);
    // A plain number, not a post-processing value: 0 when the SDK leaves it unwritten.
    uint32_t DefaultPostProcessingMode() const;
    void StartMipi();
    void StopMipi();

    // The filter parameters: each read gives a new record, each write passes the caller's.
    ZelDev::CDisparityParams DisparityParams() const;
    void DisparityParams(const ZelDev::CDisparityParams& params);
    ZelDev::CTemporalFilterParams TemporalFilterParams() const;
    void TemporalFilterParams(const ZelDev::CTemporalFilterParams& params);
    ZelDev::COutlierRemoveParams OutlierRemoveParams() const;
    void OutlierRemoveParams(const ZelDev::COutlierRemoveParams& params);
    ZelDev::CHoleFillFilterParams HoleFillParams() const;
    void HoleFillParams(const ZelDev::CHoleFillFilterParams& params);
    ZelDev::CStaticTemporalFilterParams StaticTemporalParams() const;
    void StaticTemporalParams(const ZelDev::CStaticTemporalFilterParams& params);
    ZelDev::CBlobFilterParams BlobParams() const;
    void BlobParams(const ZelDev::CBlobFilterParams& params);

private:
    template <class Params>
    Params ReadFilter(ZelDev::CZelError (ZelDev::CDepthFilterControl::*get)(Params&)) const;
    template <class Params>
    void WriteFilter(ZelDev::CZelError (ZelDev::CDepthFilterControl::*set)(const Params&), const Params& params);
};
