// The features-tracking stream ("FeaturesTrackingS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CFeaturesTrackingFramePy;

class CFeaturesTrackingStreamPy : public CStreamPy<ZelDev::CFeaturesTrackingStream, ZelDev::CFeaturesTrackingFrame, CFeaturesTrackingStreamPy, CFeaturesTrackingFramePy>
{
public:
    using CStreamPy<ZelDev::CFeaturesTrackingStream, ZelDev::CFeaturesTrackingFrame, CFeaturesTrackingStreamPy, CFeaturesTrackingFramePy>::CStreamPy;
    ~CFeaturesTrackingStreamPy() override = default;
};
