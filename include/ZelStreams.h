// Streams of the device SDK. The sensor creates them and hands them out as std::shared_ptr.
//
// Every operation that can fail returns a CZelError (code 0: success). A frame request fills a
// frame handle, possibly with an empty one on success. A registered callback runs on the
// stream's own thread, any number of times, possibly with an empty frame or a nonzero error;
// registering an empty function unregisters.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <utility>

#include "ZelDefs.h"
#include "ZelEnums.h"
#include "ZelError.h"
#include "ZelFrames.h"
#include "ZelRecords.h"

namespace ZelDev
{
    // What every stream offers.
    class CBaseStream
    {
    public:
        virtual ~CBaseStream() = default;

        virtual CZelError Init() = 0;
        virtual CZelError Start(const std::string& options) = 0;
        virtual CZelError Stop() = 0;
        virtual CZelError Terminate() = 0;
        virtual EStreamState State() = 0;
        virtual CZelError ChannelID(std::string& channelId) = 0;
        virtual CZelError ChannelID(uint32_t& channelId) = 0;
        virtual void SetFrameTimeout(uint32_t timeout) = 0;
        virtual CZelError Record(const std::string& path, const std::string& options, uint64_t count) = 0;
        virtual CZelError Snapshot(const std::string& path, const std::string& options, uint64_t count) = 0;
    };

    // The frame request and the callback registration of a stream that delivers frames of
    // type F. `Stream` is the kind's own interface, the type the callback receives.
    template <class Stream, class F>
    class CFrameSource
    {
    public:
        using FrameType = F;
        using CallbackFunction = std::function<void(std::shared_ptr<Stream>, std::shared_ptr<const F>, CZelError)>;

        virtual ~CFrameSource() = default;

        // Waits up to the frame time-out for the next frame. `flags` is 0.
        virtual CZelError GetFrame(std::shared_ptr<const F>& frame, int32_t flags) = 0;
        // `flags` is 0; an empty function unregisters.
        virtual CZelError Register(CallbackFunction callback, int32_t flags) = 0;
    };

    // The parameters of the depth post-processing filters (depth and point-cloud streams).
    class CDepthFilterControl
    {
    public:
        virtual ~CDepthFilterControl() = default;

        virtual CZelError GetDisparityParams(CDisparityParams& params) = 0;
        virtual CZelError SetDisparityParams(const CDisparityParams& params) = 0;
        virtual CZelError GetTemporalFilterParams(CTemporalFilterParams& params) = 0;
        virtual CZelError SetTemporalFilterParams(const CTemporalFilterParams& params) = 0;
        virtual CZelError GetOutlierRemoveParams(COutlierRemoveParams& params) = 0;
        virtual CZelError SetOutlierRemoveParams(const COutlierRemoveParams& params) = 0;
        virtual CZelError GetHoleFillParams(CHoleFillFilterParams& params) = 0;
        virtual CZelError SetHoleFillParams(const CHoleFillFilterParams& params) = 0;
        virtual CZelError GetStaticTemporalParams(CStaticTemporalFilterParams& params) = 0;
        virtual CZelError SetStaticTemporalParams(const CStaticTemporalFilterParams& params) = 0;
        virtual CZelError GetBlobParams(CBlobFilterParams& params) = 0;
        virtual CZelError SetBlobParams(const CBlobFilterParams& params) = 0;
    };

    class CDepthStream : public CBaseStream,
                         public CFrameSource<CDepthStream, CImageFrame>,
                         public CDepthFilterControl
    {
    public:
        using EOutputFormat = EDepthOutputFormat;
        using EPostProcessing = EDepthPostProcessing;
        using CBaseStream::Init;

        virtual CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) = 0;
        virtual CZelError SetCroppingROI(uint32_t first, uint32_t second) = 0;
        virtual CZelError GetDefaultPostProcessingMode(uint32_t& mode) = 0;
        virtual CZelError StartMipi() = 0;
        virtual CZelError StopMipi() = 0;
    };

    class CImageStream : public CBaseStream, public CFrameSource<CImageStream, CImageFrame>
    {
    public:
        using EOutputFormat = EImageOutputFormat;
        using EPostProcessing = EImagePostProcessing;
        using CBaseStream::Init;

        virtual CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) = 0;
        using CBaseStream::Start;
        // Starts with a flag (not the same operation as the start with options).
        virtual CZelError Start(bool flag) = 0;
        virtual CZelError SetCroppingROI(uint32_t first, uint32_t second) = 0;
    };

    class CStereoImageStream : public CBaseStream, public CFrameSource<CStereoImageStream, CStereoImageFrame>
    {
    public:
        using EOutputFormat = EStereoOutputFormat;
        using CBaseStream::Init;

        virtual CZelError Init(EOutputFormat format) = 0;
        using CBaseStream::Start;
        virtual CZelError Start(bool flag) = 0;
        virtual CZelError SetCroppingROI(uint32_t first, uint32_t second) = 0;
    };

    class CImuStream : public CBaseStream, public CFrameSource<CImuStream, CImuFrame>
    {
    public:
        // Two numbers per sensor type, in the library's units.
        using ImuParams = std::map<EImuType, std::pair<float, float>>;

        virtual CZelError GetTemperature(float& temperature) = 0;
        virtual CZelError GetImuParams(ImuParams& params) = 0;
        virtual CZelError SetImuParams(const ImuParams& params) = 0;
    };

    class CFeaturesTrackingStream : public CBaseStream,
                                    public CFrameSource<CFeaturesTrackingStream, CFeaturesTrackingFrame>
    {
    public:
        using CBaseStream::Init;

        virtual CZelError Init(FeaturesTracking::EOutputType outputType) = 0;
        virtual CZelError SetCroppingROI(uint32_t first, uint32_t second) = 0;
    };

    // The SLAM stream's map: 3-D points keyed by number, walked with a cursor that belongs to the
    // map.
    class CSlamMap
    {
    public:
        using Point = CPoint<float, 3, DefaultLessFunctor<float>>;
        using Entry = std::pair<const uint32_t, Point>;

        virtual ~CSlamMap();

        virtual const Point& at(const uint32_t& key) const = 0;
        virtual uint64_t size() const = 0;
        virtual bool contains(const uint32_t& key) const = 0;
        virtual void clear() = 0;
        virtual bool GoToBegin() = 0;
        virtual bool GoToEnd() = 0;
        virtual void GoToNext() = 0;
        virtual void GoToPrev() = 0;
        virtual bool IsInEnd() const = 0;
        virtual bool IsInBegin() const = 0;
        virtual const Entry& GetCurrent() const = 0;
        virtual bool IsCreated() const = 0;
    };

    class CSlamStream : public CBaseStream, public CFrameSource<CSlamStream, CSlamFrame>
    {
    public:
        using CBaseStream::Init;

        virtual CZelError Init(Slam::CTransformationsParams& params, bool first, bool second) = 0;
        virtual CZelError GetTransformationsParams(Slam::CTransformationsParams& params) = 0;
        virtual CZelError SetSlamPose(const Slam::CSetPose& pose) = 0;
        virtual CZelError LoadSlamMap(const std::string& path) = 0;
        virtual CZelError SaveSlamMap(const std::string& path) = 0;
        virtual CZelError GetSlamMap(std::shared_ptr<CSlamMap>& map) = 0;
    };

    class CHistogramStream : public CBaseStream, public CFrameSource<CHistogramStream, CHistogramFrame>
    {
    };

    class CBasePointCloudStream
    {
    public:
        using ERegistationType = EPointCloudRegistationType;

        virtual ~CBasePointCloudStream() = default;
    };

    class CPointCloudStream : public CBaseStream,
                              public CBasePointCloudStream,
                              public CFrameSource<CPointCloudStream, CPointCloudFrame>,
                              public CDepthFilterControl
    {
    public:
        using CVoxelFilterParams = ZelDev::CVoxelFilterParams;
        using DecimationFactor = std::pair<uint32_t, uint32_t>;
        using CBaseStream::Init;

        virtual CZelError Init(ERegistationType registration, uint32_t number) = 0;
        virtual CZelError Init(CVoxelFilterParams& params) = 0;
        virtual CZelError SetPointCloudFPS(uint32_t fps) = 0;
        virtual CZelError SetDecimationFactor(const DecimationFactor& factor) = 0;
        virtual CZelError GetDecimationFactor(DecimationFactor& factor) = 0;
    };

    class CCnnAppStream : public CBaseStream, public CFrameSource<CCnnAppStream, CCnnAppFrame>
    {
    public:
        using EOutputType = CCnnAppFrame::EOutputType;
        using CBaseStream::Init;
        using CBaseStream::Start;

        // Prepares the application that produces results of this type.
        virtual CZelError Init(EOutputType outputType) = 0;
        // The application's start: a network description and its options.
        virtual CZelError Start(std::string network, std::string options) = 0;
        // Fills `labels` with the class names of the segmentation output, by class number.
        virtual CZelError GetSegmentationLabels(std::map<unsigned int, std::string>& labels) = 0;
        // Face enrollment: a person's name and its options.
        virtual CZelError EnrollPerson(const std::string& name, const std::string& options) = 0;
        virtual CZelError DeletePerson(const std::string& name) = 0;
        // Fills `faces` with the names of the enrolled persons.
        virtual CZelError GetListOfFaces(std::vector<std::string>& faces) = 0;
        // Fills `channel` with the channel whose images the application reads.
        virtual CZelError GetImageChannel(uint32_t& channel) = 0;
    };

    class CCnnStream : public CBaseStream, public CFrameSource<CCnnStream, CCnnFrame>
    {
    public:
        virtual CZelError StopNetwork() = 0;
        // Hands the network `count` values (elements, not bytes) described by `descriptor`; the
        // stream reads them during the call only. `name` and `extra` are passed through.
        virtual CZelError WriteData(const std::string& name, const CCnnImageDescriptor& descriptor,
                                    const uint32_t* data, uint32_t count, int32_t extra) = 0;
        virtual CZelError WriteData(const std::string& name, const CCnnImageDescriptor& descriptor,
                                    const uint16_t* data, uint32_t count, int32_t extra) = 0;
        virtual CZelError WriteData(const std::string& name, const CCnnImageDescriptor& descriptor,
                                    const uint8_t* data, uint32_t count, int32_t extra) = 0;
    };

    // Takes frames in; delivers none.
    class CInjectionStream : public CBaseStream
    {
    public:
        // Fills `frame` with a new image frame to be filled by the caller, whose buffer holds
        // `capacity` bytes; until the caller sets the size of what it wrote, DataSize() reports
        // the buffer's size.
        virtual CZelError CreateFrame(std::shared_ptr<CImageFrame>& frame, uint32_t capacity) = 0;
        // Takes a filled frame into the pipeline.
        virtual CZelError InjectFrame(std::shared_ptr<CImageFrame> frame) = 0;
    };
}
