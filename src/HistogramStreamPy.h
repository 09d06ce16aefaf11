// The histogram stream ("HistogramS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CHistogramFramePy;

class CHistogramStreamPy : public CStreamPy<ZelDev::CHistogramStream, ZelDev::CHistogramFrame, CHistogramStreamPy, CHistogramFramePy>
{
public:
    using CStreamPy<ZelDev::CHistogramStream, ZelDev::CHistogramFrame, CHistogramStreamPy, CHistogramFramePy>::CStreamPy;
    ~CHistogramStreamPy() override = default;
};
