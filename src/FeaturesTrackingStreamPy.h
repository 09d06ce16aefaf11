// The features-tracking stream ("FeaturesTrackingS") wrapper, its frame ("FeaturesTrackingF") and
// the two key-point records ("FeaturesTrackingParsedData", "FeaturesTrackingProcessedData").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "BaseFramePy.h"
#include "StreamPy.h"
#include "ZelFrames.h"

// One key point as the device parsed it: a copy of the SDK record.
class CFeaturesTrackingParsedDataPy
{
public:
    explicit CFeaturesTrackingParsedDataPy(const ZelDev::FeaturesTracking::CParsedData& data) : mParsedData(data) {}

    std::array<uint32_t, 16> Descriptor() const;
    // The coordinates rounded to the nearest whole number (halves up), as unsigned 32 bits.
    uint32_t X() const;
    uint32_t Y() const;
    float Angle() const { return mParsedData.Angle; }
    uint32_t PatternSize() const { return mParsedData.PatternSize; }
    bool IsRightImage() const { return mParsedData.IsRightImage != 0; }

private:
    ZelDev::FeaturesTracking::CParsedData mParsedData;
};

// A processed key point: its parsed part, and the whole SDK record.
class CFeaturesTrackingProcessedDataPy : public CFeaturesTrackingParsedDataPy
{
public:
    explicit CFeaturesTrackingProcessedDataPy(const ZelDev::FeaturesTracking::CProcessedData& data)
        : CFeaturesTrackingParsedDataPy(static_cast<const ZelDev::FeaturesTracking::CParsedData&>(data)),
          mProcessedData(data)
    {
    }

    uint32_t UniqId() const { return mProcessedData.UniqId; }
    uint32_t Confidence() const { return mProcessedData.Confidence; }

private:
    ZelDev::FeaturesTracking::CProcessedData mProcessedData;
};

// The frame keeps the key-point records it has read once, per record kind. Copying shares the SDK
// frame and copies the records read; moving, and assigning another frame wrapper, take the other's
// SDK frame and records in place of its own.
class CFeaturesTrackingFramePy : public CFramePy<ZelDev::CFeaturesTrackingFrame>
{
public:
    using CFramePy::CFramePy;

    virtual uint32_t KeyPointNumberRight() const;
    virtual uint32_t KeyPointNumberLeft() const;

    // The records, read from the SDK frame on first use; empty while the frame has none.
    const std::vector<CFeaturesTrackingParsedDataPy>& ParsedData();
    const std::vector<CFeaturesTrackingProcessedDataPy>& ProcessedData();
    uint16_t ImageWidth() const;
    uint16_t ImageHeight() const;
    ZelDev::FeaturesTracking::EOutputType OutputType() const;
    uint32_t KeyPointNumber() const;
    // The first word of the frame's descriptor block, or nothing when it has none.
    std::optional<uint32_t> Descriptor() const;
    uint32_t DescriptorSize() const;

private:
    const ZelDev::CFeaturesTrackingFrame& Frame() const;

    std::vector<CFeaturesTrackingParsedDataPy> mParsedData;
    std::vector<CFeaturesTrackingProcessedDataPy> mProcessedData;
};

class CFeaturesTrackingStreamPy : public CStreamPy<CFeaturesTrackingStreamPy>
{
public:
    using CStreamPy::CStreamPy;
    ~CFeaturesTrackingStreamPy() override = default;

    void Init(ZelDev::FeaturesTracking::EOutputType outputType);
    void SetCroppingROI(uint32_t first, uint32_t second);
};
