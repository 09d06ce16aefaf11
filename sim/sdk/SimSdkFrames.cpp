// The SDK's frame classes: constructors, destructors and getters, as its library supplies them.
// Journaled: "CFeaturesTrackingFrame::GetParsedData", "CFeaturesTrackingFrame::GetProcessedData".
#include "SimJournalHook.h"
#include "ZelFrames.h"
#include "ZelStreams.h"

namespace ZelDev
{
    // Defaulted constructors and destructors give members only the initialisers their classes
    // declare. Nothing is allocated or freed here, so a frame's pointers are released by no code
    // in these destructors.
    CBaseFrame::CBaseFrame() = default;
    CBaseFrame::~CBaseFrame() = default;

    CGeneralFrame::CGeneralFrame() = default;
    CGeneralFrame::~CGeneralFrame() = default;
    // Both overloads return the stored pointer itself, not a copy; writing through the non-const
    // one changes the frame's own bytes.
    const uint8_t* CGeneralFrame::GetData() const { return mData; }
    uint8_t* CGeneralFrame::GetData() { return mData; }
    uint64_t CGeneralFrame::DataSize() const { return mDataSize; }

    CImageFrame::CImageFrame() = default;
    CImageFrame::~CImageFrame() = default;
    // The stored per-pixel size is returned unchanged, with no check against the frame's format.
    uint32_t CImageFrame::BytesPerPixel() const { return mBytesPerPixel; }

    CStereoImageFrame::CStereoImageFrame() = default;
    CStereoImageFrame::~CStereoImageFrame() = default;

    CImuFrame::CImuFrame() = default;
    CImuFrame::~CImuFrame() = default;
    CFeaturesTrackingFrame::CFeaturesTrackingFrame() = default;
    CFeaturesTrackingFrame::~CFeaturesTrackingFrame() = default;
    CHistogramFrame::CHistogramFrame() = default;
    CHistogramFrame::~CHistogramFrame() = default;
    CPointCloudFrame::CPointCloudFrame() = default;
    CPointCloudFrame::~CPointCloudFrame() = default;
    CCnnAppFrame::CCnnAppFrame() = default;
    CCnnAppFrame::~CCnnAppFrame() = default;
    CCnnFrame::CCnnFrame() = default;
    CCnnFrame::~CCnnFrame() = default;

    const FeaturesTracking::CParsedData* CFeaturesTrackingFrame::GetParsedData() const
    {
        // Only the parsed-data and processed-data getters report to the journal; the other getters
        // of this class record nothing. This lets a test tell whether the parsed results were
        // actually read.
        ZelStreamsSim::Journal("CFeaturesTrackingFrame::GetParsedData");
        return mParsedData;
    }

    const FeaturesTracking::CProcessedData* CFeaturesTrackingFrame::GetProcessedData() const
    {
        ZelStreamsSim::Journal("CFeaturesTrackingFrame::GetProcessedData");
        return mProcessedData;
    }

    // Plain getters returning the stored fields, with no journal entry.
    uint32_t CFeaturesTrackingFrame::GetKeyPointNumber() const { return mKeyPointNumber; }
    uint16_t CFeaturesTrackingFrame::GetImageWidth() const { return mImageWidth; }
    uint16_t CFeaturesTrackingFrame::GetImageHeight() const { return mImageHeight; }
    FeaturesTracking::EOutputType CFeaturesTrackingFrame::GetOutputType() const { return mOutputType; }
    const uint32_t* CFeaturesTrackingFrame::GetDescriptor() const { return mDescriptor; }
    uint32_t CFeaturesTrackingFrame::GetDescriptorSize() const { return mDescriptorSize; }

    // The stand-in's frames report their own numbers.
    uint32_t CFeaturesTrackingFrame::GetKeyPointNumberRight() const { return 0; }
    // Like the right count, this is 0 for every frame whatever it holds; only GetKeyPointNumber
    // returns the stored count.
    uint32_t CFeaturesTrackingFrame::GetKeyPointNumberLeft() const { return 0; }

    CPointCloudFrame::EFormat CPointCloudFrame::GetFormat() const { return mFormat; }

    uint32_t CPointCloudFrame::BytesPerPoint() const { return mBytesPerPoint; }

    // Each of the three listed formats has a fixed size per point. Any other value falls out of
    // the switch and gives 0.
    uint32_t CPointCloudFrame::BytesPerFormat(EFormat format)
    {
        switch (format)
        {
        case ePointCloudFloatPoints: return 12;
        case ePointCloudShortPoints: return 6;
        case ePointCloudFloatPointsRGB: return 16;
        }
        return 0;
    }

    // Returns a copy of the shared_ptr, so the caller shares ownership of the face list and it
    // outlives the frame; the pointer is null when the frame holds none.
    std::shared_ptr<std::vector<CCnnAppFrame::CRecognizedFace>> CCnnAppFrame::GetFaceData() const { return mFaces; }
    std::shared_ptr<std::vector<CCnnAppFrame::CDetectedObject>> CCnnAppFrame::GetObjectData() const
    {
        return mObjects;
    }
    std::shared_ptr<CCnnAppFrame::CClassificationData> CCnnAppFrame::GetClassificationData() const
    {
        return mClassification;
    }
    // The segmentation image is shared the same way, not copied.
    std::shared_ptr<CImageFrame> CCnnAppFrame::GetSegmentationData() const { return mSegmentation; }
    CCnnAppFrame::EOutputType CCnnAppFrame::GetOutputType() const { return mOutputType; }
    // The enrollment status is returned as a copy of the stored CZelError, carrying both its code
    // and its text.
    CZelError CCnnAppFrame::GetEnrollmentStatus() const { return mEnrollmentStatus; }

    CSlamFrame::CSlamFrame() = default;
    CSlamFrame::~CSlamFrame() = default;
    // CSlamMap has only its destructor defined in this file.
    CSlamMap::~CSlamMap() = default;
}
