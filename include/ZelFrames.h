// Frames of the device SDK. Streams hand them out as std::shared_ptr<const F>; a frame lives
// while any share of it exists, on whatever thread the last share goes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZelEnums.h"
#include "ZelError.h"
#include "ZelRecords.h"

namespace ZelDev::FeaturesTracking
{
    // One key point as the device parsed it.
    struct CParsedData
    {
        uint32_t Descriptor[16];
        float X;
        float Y;
        float Angle;
        uint32_t PatternSize;
        // Nonzero for a key point of the right image.
        int32_t IsRightImage;
    };

    // A parsed key point with the tracking results.
    struct CProcessedData : CParsedData
    {
        uint32_t UniqId;
        uint32_t Confidence;
    };
}

namespace ZelDev
{
    // What every frame carries: its metadata.
    class CBaseFrame
    {
    public:
        virtual ~CBaseFrame();

        uint64_t Timestamp = 0;
        uint32_t FrameIndex = 0;
        uint32_t ChunkIndex = 0;
        bool Valid = false;
        int32_t Score = 0;
        uint64_t ServiceTimestamp = 0;
        uint64_t StreamTimestamp = 0;
        int32_t CalibrationTemperature = 0;
        bool WasRecorded = false;
        int32_t ActiveProjector = 0;
        int32_t ProjectorLevel = 0;
        int32_t ProjectorType = 0;

    protected:
        CBaseFrame();
        CBaseFrame(const CBaseFrame&) = default;
        CBaseFrame& operator=(const CBaseFrame&) = default;
    };

    // A frame with a data buffer. The buffer belongs to the frame.
    class CGeneralFrame : public CBaseFrame
    {
    public:
        ~CGeneralFrame() override;

        const uint8_t* GetData() const;
        uint8_t* GetData();
        uint64_t DataSize() const;
        // For a frame the caller fills (an injected frame): the number of bytes written.
        void SetDataSize(uint64_t size) { mDataSize = size; }

    protected:
        CGeneralFrame();
        uint8_t* mData = nullptr;
        uint64_t mDataSize = 0;
    };

    // An image: Height rows of Width pixels of BytesPerPixel() bytes each, rows back to back.
    class CImageFrame : public CGeneralFrame
    {
    public:
        ~CImageFrame() override;

        uint32_t Width() const { return mWidth; }
        uint32_t Height() const { return mHeight; }
        EImageFormat Format() const { return mFormat; }
        uint32_t BytesPerPixel() const;

        // The size of the image the frame was cut from and the frame's offset in it.
        uint32_t SourceWidth() const { return mSourceWidth; }
        uint32_t SourceHeight() const { return mSourceHeight; }
        uint16_t OffsetX() const { return mOffsetX; }
        uint16_t OffsetY() const { return mOffsetY; }

        // For a frame the caller fills (an injected frame).
        void SetWidth(uint32_t width) { mWidth = width; }
        void SetHeight(uint32_t height) { mHeight = height; }
        void SetSourceWidth(uint32_t width) { mSourceWidth = width; }
        void SetSourceHeight(uint32_t height) { mSourceHeight = height; }
        void SetOffsetX(uint16_t x) { mOffsetX = x; }
        void SetOffsetY(uint16_t y) { mOffsetY = y; }

    protected:
        CImageFrame();
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        uint32_t mSourceWidth = 0;
        uint32_t mSourceHeight = 0;
        uint16_t mOffsetX = 0;
        uint16_t mOffsetY = 0;
        EImageFormat mFormat{};
        uint32_t mBytesPerPixel = 0;
    };

    // A left and a right image taken together. The two images belong to the stereo frame;
    // either may be missing (null).
    class CStereoImageFrame : public CBaseFrame
    {
    public:
        ~CStereoImageFrame() override;

        CImageFrame* GetLeftFrame() const { return mLeft; }
        CImageFrame* GetRightFrame() const { return mRight; }

    protected:
        CStereoImageFrame();
        CImageFrame* mLeft = nullptr;
        CImageFrame* mRight = nullptr;
    };

    // The frames of the other stream kinds. Their contents are read through their own
    // accessors; every one carries the metadata of CBaseFrame.
    // The samples of the inertial sensors taken together: one three-component value per sensor
    // type present.
    struct CImuFrame : public CBaseFrame
    {
        using CSample = CPoint<float, 3, LessFunctorFloat>;

        ~CImuFrame() override;

        // Copies the sample of `type` into `point`; false (and `point` unchanged) when the frame
        // holds none.
        bool GetSensorData(EImuType type, CSample& point) const
        {
            const auto found = SensorsData.find(type);
            if (found == SensorsData.end())
                return false;
            point = found->second;
            return true;
        }

        std::map<EImuType, CSample> SensorsData;
        uint32_t SubIndexFrame = 0;
        float Temperature = 0.0f;

    protected:
        CImuFrame();
    };

    // The key points found in one processed image. Either record array may be missing (null);
    // the one present holds GetKeyPointNumber() records.
    class CFeaturesTrackingFrame : public CGeneralFrame
    {
    public:
        ~CFeaturesTrackingFrame() override;

        const FeaturesTracking::CParsedData* GetParsedData() const;
        const FeaturesTracking::CProcessedData* GetProcessedData() const;
        uint32_t GetKeyPointNumber() const;
        uint16_t GetImageWidth() const;
        uint16_t GetImageHeight() const;
        FeaturesTracking::EOutputType GetOutputType() const;
        // The frame's descriptor block (null when there is none) and its size.
        const uint32_t* GetDescriptor() const;
        uint32_t GetDescriptorSize() const;

        virtual uint32_t GetKeyPointNumberRight() const;
        virtual uint32_t GetKeyPointNumberLeft() const;

    protected:
        CFeaturesTrackingFrame();
        const FeaturesTracking::CParsedData* mParsedData = nullptr;
        const FeaturesTracking::CProcessedData* mProcessedData = nullptr;
        uint32_t mKeyPointNumber = 0;
        uint16_t mImageWidth = 0;
        uint16_t mImageHeight = 0;
        FeaturesTracking::EOutputType mOutputType = FeaturesTracking::eRaw;
        const uint32_t* mDescriptor = nullptr;
        uint32_t mDescriptorSize = 0;
    };

    // A pose of the SLAM stream: a 4 x 4 matrix, row after row.
    using CSlamPose = std::array<float, 16>;

    class CSlamFrame : public CBaseFrame
    {
    public:
        using ESlamState = ZelDev::ESlamState;
        using ESlamInternalState = ZelDev::ESlamInternalState;

        ~CSlamFrame() override;

        ESlamState State{};
        ESlamInternalState InternalState{};
        CSlamPose PoseBodyToWorld{};
        CSlamPose PoseWorldToBody{};
        std::vector<signed char> DebugTrace;

    protected:
        CSlamFrame();
    };

    // The histogram of one region of interest.
    class CHistogramROI
    {
    public:
        CPoint<uint16_t, 2> TopLeft;
        CPoint<uint16_t, 2> BottomRight;
        std::vector<unsigned int> Histogram;
        uint32_t Accumulator = 0;
    };

    class CHistogramFrame : public CGeneralFrame
    {
    public:
        ~CHistogramFrame() override;

        const std::vector<CHistogramROI>& GetHistograms() const { return Histograms; }

        std::vector<CHistogramROI> Histograms;

    protected:
        CHistogramFrame();
    };

    // Points back to back in the frame's buffer, laid out as the format says. BytesPerPoint() is
    // what the frame reports per point; the buffer holds DataSize() bytes whatever it says.
    class CPointCloudFrame : public CGeneralFrame
    {
    public:
        using EFormat = EPointCloudFrameFormat;

        ~CPointCloudFrame() override;

        uint32_t GetNumOfPoints() const { return mNumOfPoints; }
        // The exposure of each sensor that contributed, by sensor identifier.
        const std::map<unsigned short, CExposureParams>& GetExposureParams() const { return mExposureParams; }
        EFormat GetFormat() const;
        uint32_t BytesPerPoint() const;
        // The size of one point of a format (0 for a number that is no format).
        static uint32_t BytesPerFormat(EFormat format);
        uint32_t GetDataSize() const { return static_cast<uint32_t>(DataSize()); }

    protected:
        CPointCloudFrame();
        uint32_t mNumOfPoints = 0;
        EFormat mFormat = ePointCloudFloatPoints;
        uint32_t mBytesPerPoint = 0;
        std::map<unsigned short, CExposureParams> mExposureParams;
    };

    // The results of a neural-network application: what the output type says the network
    // produced (faces, objects, a class, a segmentation image) and the outcome of an enrollment.
    class CCnnAppFrame : public CBaseFrame
    {
    public:
        using EOutputType = ECnnAppOutputType;
        using EFacePose = ECnnAppFacePose;

        struct CRecognizedFace
        {
            std::string FaceID;
            float Confidence = 0;
            CPoint<float, 2> ClosedRectTopLeft;
            CPoint<float, 2> ClosedRectSize;
            EFacePose PoseH = eFacePoseNonePose;
            EFacePose PoseV = eFacePoseNonePose;
            std::array<CPoint<int32_t, 2>, 5> Landmarks;
        };

        struct CDetectedObject
        {
            std::string ClassID;
            float Confidence = 0;
            CPoint<float, 2> ClosedRectTopLeft;
            CPoint<float, 2> ClosedRectSize;
            double Position[4] = {};
        };

        struct CClassificationData
        {
            std::string ClassID;
            float Confidence = 0;
        };

        ~CCnnAppFrame() override;

        std::shared_ptr<std::vector<CRecognizedFace>> GetFaceData() const;
        std::shared_ptr<std::vector<CDetectedObject>> GetObjectData() const;
        std::shared_ptr<CClassificationData> GetClassificationData() const;
        // Empty when the frame carries no segmentation image.
        std::shared_ptr<CImageFrame> GetSegmentationData() const;
        EOutputType GetOutputType() const;
        CZelError GetEnrollmentStatus() const;

    protected:
        CCnnAppFrame();

        std::shared_ptr<std::vector<CRecognizedFace>> mFaces;
        std::shared_ptr<std::vector<CDetectedObject>> mObjects;
        std::shared_ptr<CClassificationData> mClassification;
        std::shared_ptr<CImageFrame> mSegmentation;
        EOutputType mOutputType = eCnnAppUnknown;
        CZelError mEnrollmentStatus{0};
    };

    // The results of a network run on data written into a CNN stream: a header that places the
    // results of each tail in the data, and the engine that ran the network.
    struct CCnnFrame : public CGeneralFrame
    {
        using CCnnTailHdr = ZelDev::CCnnTailHdr;

        static constexpr uint32_t kMaxTails = 30;

        struct CCnnFrameHdr
        {
            uint32_t TotalResultSize = 0;
            uint32_t NumOfTails = 0;
            int32_t NetworkId = 0;
            int32_t FrameId = 0;
            CCnnTailHdr TailHeader[kMaxTails];
            uint32_t OffsetToBlob[kMaxTails] = {};
        };

        ~CCnnFrame() override;

        CCnnFrameHdr FrameHeader;
        CCnnLoadParams::ECnnNetworkEngineType EngineType = CCnnLoadParams::eCeva;

    protected:
        CCnnFrame();
    };
}
