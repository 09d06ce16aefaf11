// The point-cloud stream ("PointCloudS") wrapper.
#pragma once

#include "StreamPy.h"

// The kind's frame wrapper, defined with the kind's frame class.
class CPointCloudFramePy;

class CPointCloudStreamPy : public CStreamPy<ZelDev::CPointCloudStream, ZelDev::CPointCloudFrame, CPointCloudStreamPy, CPointCloudFramePy>
{
public:
    CPointCloudStreamPy() = default;
    explicit CPointCloudStreamPy(std::shared_ptr<ZelDev::CPointCloudStream> stream) : CStreamPy(std::move(stream)) {}
    CPointCloudStreamPy(const CPointCloudStreamPy& other) = default;
    ~CPointCloudStreamPy() override = default;

private:
    uint32_t mFps = 1;
};
