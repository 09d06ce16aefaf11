// The histogram stream ("HistogramS") wrapper, its frame ("HistogramF") and the histogram of one
// region ("HistogramROI").
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BaseFramePy.h"
#include "StreamPy.h"
#include "ValueRecordsPy.h"
#include "ZelFrames.h"

// The histogram of one region: a copy of the SDK's record, its corners as a region record.
class CHistogramROIPy
{
public:
    CHistogramROIPy() = default;
    explicit CHistogramROIPy(const ZelDev::CHistogramROI& roi);

    CROIParamsPy ROI;
    std::vector<unsigned int> Histogram;
    uint32_t Accumulator = 0;
};

class CHistogramFramePy : public CFramePy<ZelDev::CHistogramFrame>
{
public:
    using CFramePy::CFramePy;

    // The frame's histograms, in the SDK's order, independent of the frame.
    std::vector<CHistogramROIPy> Histograms() const;
};

class CHistogramStreamPy : public CStreamPy<CHistogramStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CHistogramStreamPy() override = default;
};
