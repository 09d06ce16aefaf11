// The point-cloud stream ("PointCloudS") wrapper and its frame ("PointCloudF"). The frame hands
// out its points as one-dimensional NumPy arrays over the SDK frame's own buffer; every array
// holds its own share of the SDK frame.
#pragma once

#include "BindingInternals.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "BaseFramePy.h"
#include "BindingTypes.h"
#include "StreamPy.h"

class CPointCloudFramePy : public CFramePy<ZelDev::CPointCloudFrame>
{
public:
    using EFormat = ZelDev::CPointCloudFrame::EFormat;

    using CFramePy::CFramePy;

    // Views of the buffer as 32-bit floats and as 16-bit signed integers: point count times
    // bytes per point items, never more than the buffer holds.
    pybind11::array FloatData() const;
    pybind11::array ShortData() const;
    uint32_t NumOfPoints() const;
    EFormat Format() const;
    uint32_t BufferSize() const;
    uint32_t BytesPerPoint() const;
    std::map<unsigned short, ZelDev::CExposureParams> ExposureParams() const;
    // The size the SDK gives a point of `format`; reads nothing of the frame.
    uint32_t BytesPerFormat(EFormat format) const;

private:
    const ZelDev::CPointCloudFrame& Frame() const;
    template <typename Item>
    pybind11::array View() const;
};

class CPointCloudStreamPy : public CStreamPy<CPointCloudStreamPy>
{
public:
    using ERegistation = ZelDev::CBasePointCloudStream::ERegistationType;
    using Factor = std::pair<unsigned int, unsigned int>;

    CPointCloudStreamPy() = default;
    explicit CPointCloudStreamPy(std::shared_ptr<ZelDev::CPointCloudStream> stream) : CStreamPy(std::move(stream)) {}
    CPointCloudStreamPy(const CPointCloudStreamPy& other) = default;
    ~CPointCloudStreamPy() override = default;

    void Init(ERegistation registration);
    void Init(ERegistation registration, unsigned int number);
    void Init(ZelDev::CPointCloudStream::CVoxelFilterParams& params);

    // The rate last accepted through this wrapper object (1 until then); no SDK call.
    unsigned int PointCloudFPS() const { return mFps; }
    void PointCloudFPS(unsigned int fps);
    Factor DecimationFactor() const;
    void DecimationFactor(const Factor& factor);
    ZEL_DECLARE_DISPARITY_PARAMS()

private:
    uint32_t mFps = 1;
};
