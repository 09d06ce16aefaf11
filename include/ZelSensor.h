// The device SDK's sensor: the handle through which a program connects to one device, brings it
// up, creates its streams and learns of changes of its connection.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZelCalibration.h"
#include "ZelDefs.h"
#include "ZelRecords.h"

namespace ZelDev
{
    class CHwInformation;
    class CDeviceParams;
    class CDeviceParamsExt;
    class CCnnLoadParams;
    class CChannelControlParams;

    class CImageFrame;
    class CStereoImageFrame;
    class CFeaturesTrackingFrame;

    class CDepthStream;
    class CImageStream;
    class CStereoImageStream;
    class CImuStream;
    class CSlamStream;
    class CFeaturesTrackingStream;
    class CPointCloudStream;
    class CHistogramStream;
    class CCnnStream;
    class CInjectionStream;
    class CCnnAppStream;

    // The base interface of every sensor. The extended interface below carries the operations.
    class CZelSensor
    {
    public:
        using ESensorState = ZelDev::ESensorState;
        using ESensorTemperatureType = ZelDev::ESensorTemperatureType;

        virtual ~CZelSensor() = default;
    };

    class CZelSensorExt : public CZelSensor
    {
    public:
        // Called on one of the SDK's threads whenever the connection of a sensor changes.
        using ConnectionCallback = std::function<void(std::shared_ptr<CZelSensor>, EConnectionState, CZelError)>;

        // Opens the sensor that the two texts select. May give an empty handle.
        static std::shared_ptr<CZelSensorExt> Create(const std::string& name, const std::string& options);

        ~CZelSensorExt() override = default;

        // Lifecycle. The forms of Init with records fill them with what the device reports.
        virtual CZelError Init() = 0;
        virtual CZelError Init(CHwInformation& hwInfo, CDeviceParams& deviceParams, CCnnLoadParams& cnnParams) = 0;
        virtual CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams) = 0;
        virtual CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams, CCnnLoadParams& cnnParams) = 0;
        virtual CZelError Start() = 0;
        // Starts the channels with the given control parameters (by channel key) and reports the
        // image size of the channels that deliver images.
        virtual CZelError Start(std::map<unsigned int, CPoint2D>& channelSizes,
                                std::map<unsigned int, CChannelControlParams>& channelControls) = 0;
        virtual CZelError Terminate() = 0;
        virtual CZelError Connect() = 0;
        virtual CZelError Disconnect() = 0;
        virtual CZelError Reset() = 0;
        virtual EConnectionState GetConnectionState() const = 0;
        virtual ESensorState GetState() const = 0;

        // Connection-state notification; an empty function stops the notifications. Returns once
        // no call of the function it replaces is running any more (unless called from one).
        virtual CZelError Register(ConnectionCallback callback) = 0;

        // Parameters, queries and recording. Out-values are written on success only; records
        // filled in place may hold part of the answer after a failure.
        virtual CZelError GetSensorTemperature(ESensorTemperatureType type, float& temperature) = 0;
        virtual CZelError GetVersion(std::map<CEntityVersion::EEntitiesID, CEntityVersion>& versions) = 0;
        virtual CZelError GetSensorsControlParams(std::map<unsigned short, CSensorControlParams>& params) = 0;
        virtual CZelError GetSensorControlParams(CSensorControlParams& params, uint16_t sensorId) = 0;
        virtual CZelError SetSensorControlParams(const CSensorControlParams& params, uint16_t sensorId) = 0;
        virtual CZelError GetAutoExposureParams(CAutoExposureParams& params, uint16_t sensorId, EProjectors projector) = 0;
        virtual CZelError SetAutoExposureParams(const CAutoExposureParams& params, uint16_t sensorId,
                                                EProjectors projector) = 0;
        virtual CZelError LoadRegistersConfigurationFile(std::string fileName) = 0;
        // The two selectors choose which calibration the device reports.
        virtual CZelError GetCalibrationData(CCalibrationData& data, uint32_t first, int32_t second) = 0;
        virtual CZelError SetProjectorLevel(EProjectorLevel level, EProjectors projector) = 0;
        virtual CZelError GetProjectorLevel(EProjectorLevel& level, EProjectors projector) = 0;
        virtual CZelError Record(const std::string& path, const std::string& options, uint64_t count) = 0;
        virtual CZelError Snapshot(const std::string& path, const std::string& options, uint64_t count) = 0;
        virtual CZelError LoadCnnNetworks(const CCnnLoadParams& params) = 0;
        virtual CZelError ReleaseCnnNetworks() = 0;
        virtual CZelError GetDeviceTime(uint64_t& time) = 0;
        virtual CZelError SetChannelCropping(uint32_t channel, const CCropParams& params) = 0;
        virtual CZelError SetChannelDimensions(uint32_t channel, const CChannelDimensions& dimensions) = 0;
        virtual CZelError SetSensorHistogramsROI(const std::vector<CROIParams>& regions, uint16_t sensorId) = 0;
        virtual CZelError GetAlternateProjectorMode(bool& enable, uint32_t& framesPattern, uint32_t& framesFlood) = 0;
        virtual CZelError SetAlternateProjectorMode(bool enable, uint32_t framesPattern, uint32_t framesFlood) = 0;
        virtual CZelError CalibrateImu(const std::string& first, const std::string& second) = 0;

        // Injection: an image enters one of the device's processing paths and the frame that path
        // makes of it comes back in `result`. The image is read from a file, or from `data`, of
        // which the device reads width * height * bytesPerPixel bytes.
        virtual CZelError InjectStereoImage2DepthStream(const std::string& fileName,
                                                        std::shared_ptr<const CImageFrame>& result) = 0;
        virtual CZelError InjectStereoImage2DepthStream(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                                        unsigned char* data,
                                                        std::shared_ptr<const CImageFrame>& result) = 0;
        virtual CZelError InjectStereoImage2StereoStream(const std::string& fileName,
                                                         std::shared_ptr<const CStereoImageFrame>& result) = 0;
        virtual CZelError InjectStereoImage2StereoStream(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                                         unsigned char* data,
                                                         std::shared_ptr<const CStereoImageFrame>& result) = 0;
        virtual CZelError InjectTrackingImage2TrackingStream(const std::string& fileName,
                                                             std::shared_ptr<const CImageFrame>& result) = 0;
        virtual CZelError InjectTrackingImage2TrackingStream(uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                                                             unsigned char* data,
                                                             std::shared_ptr<const CImageFrame>& result) = 0;
        virtual CZelError InjectTrackingImage2FeaturesTrackingStream(
            const std::string& fileName, std::shared_ptr<const CFeaturesTrackingFrame>& result) = 0;
        virtual CZelError InjectTrackingImage2FeaturesTrackingStream(
            uint32_t width, uint32_t height, uint32_t bytesPerPixel, unsigned char* data,
            std::shared_ptr<const CFeaturesTrackingFrame>& result) = 0;
        virtual CZelError StartNode(const std::string& node) = 0;
        virtual CZelError StopNode(const std::string& node) = 0;
        virtual CZelError SetInjectResolution(const std::string& name, const CPoint2D& resolution) = 0;

        // Stream factories. Each may give an empty handle.
        virtual std::shared_ptr<CDepthStream> CreateDepthStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CImageStream> CreateImageStream(const std::string& name) = 0;
        virtual std::shared_ptr<CImageStream> CreateImageStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CStereoImageStream> CreateStereoStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CImuStream> CreateImuStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CSlamStream> CreateSlamStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CFeaturesTrackingStream> CreateFeaturesTrackingStream(const std::string& streamerName) = 0;
        virtual std::shared_ptr<CPointCloudStream> CreatePointCloudStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CHistogramStream> CreateHistogramStream(uint32_t channelId) = 0;
        virtual std::shared_ptr<CCnnStream> CreateCnnStream(const std::string& streamerName) = 0;
        virtual std::shared_ptr<CInjectionStream> CreateInjectionStream(const std::string& streamerName) = 0;
        virtual std::shared_ptr<CCnnAppStream> CreateCnnAppStream(const std::string& name) = 0;
        virtual std::shared_ptr<CCnnAppStream> CreateCnnAppStream(uint32_t channelId, const std::string& name) = 0;
    };
}
