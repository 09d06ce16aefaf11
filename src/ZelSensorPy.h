// "ZelSensor": Python's handle on one sensor of the device SDK. Beside the SDK sensor it keeps
// the stream its factories created last of each kind, so that stream lives as long as the sensor
// object does.
#pragma once

#include "BindingInternals.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "BindingTypes.h"
#include "CalibrationPy.h"
#include "HwInformationPy.h"
#include "StreamsPy.h"
#include "ValueRecordsPy.h"
#include "ZelErrorPy.h"
#include "ZelHwInformation.h"
#include "ZelRecords.h"
#include "ZelSensor.h"

namespace ZelPy
{
    // One SDK stream slot for each stream class.
    template <class... StreamPy>
    class CStreamSlots
    {
    public:
        CStreamSlots() = default;
        CStreamSlots(const CStreamSlots&) = default;
        // An assignment would drop the streams it replaces without Release.
        CStreamSlots& operator=(const CStreamSlots&) = delete;
        ~CStreamSlots() { Release(); }

        template <class Kind>
        std::shared_ptr<typename StreamKind<Kind>::SdkStream>& Slot()
        {
            return std::get<std::shared_ptr<typename StreamKind<Kind>::SdkStream>>(mSlots);
        }

        // Drops the streams, from the last slot to the first, and then the shares `after`
        // (DropShares: the interpreter lock is let go of once for all of them).
        template <class... After>
        void Release(After&... after) noexcept
        {
            Release(std::make_index_sequence<sizeof...(StreamPy)>(), after...);
        }

    private:
        template <size_t... I, class... After>
        void Release(std::index_sequence<I...>, After&... after) noexcept
        {
            DropShares(std::get<sizeof...(I) - 1 - I>(mSlots)..., after...);
        }

        std::tuple<std::shared_ptr<typename StreamKind<StreamPy>::SdkStream>...> mSlots;
    };
}

// The sensor's stream factories, one row for each form, in the order of their registration. A
// form returns the stream class of its factory's kind row (StreamKinds.h).
//
//   ZEL_FACTORY(Factory, Parameters, Arguments, PythonParameters)
//     Parameters        the form's parameters
//     Arguments         what it hands to the SDK sensor's factory of the same name
//     PythonParameters  what its registration adds: the name and default of its Python parameter
//                       (none: pybind11's own names, no default)
// Those two may use what ZelSensorPy.cpp defines for them: kAnyChannel, anyChannel and anyStreamer.
#define ZEL_SENSOR_FACTORIES(ZEL_FACTORY)                                                                         \
    ZEL_FACTORY(CreateDepthStream, (unsigned int iChannelID), (iChannelID), (anyChannel))                         \
    ZEL_FACTORY(CreateImageStream, (), (kAnyChannel), ())                                                         \
    ZEL_FACTORY(CreateImageStream, (unsigned int channelId), (channelId), ())                                     \
    ZEL_FACTORY(CreateImageStream, (const std::string& name), (name), ())                                         \
    ZEL_FACTORY(CreateStereoStream, (unsigned int iChannelID), (iChannelID), (anyChannel))                        \
    ZEL_FACTORY(CreateImuStream, (unsigned int iChannelID), (iChannelID), (anyChannel))                           \
    ZEL_FACTORY(CreateSlamStream, (unsigned int iChannelID), (iChannelID), (anyChannel))                          \
    ZEL_FACTORY(CreateFeaturesTrackingStream, (const std::string& iStreamerName), (iStreamerName), (anyStreamer)) \
    ZEL_FACTORY(CreatePointCloudStream, (unsigned int iChannelID), (iChannelID), (anyChannel))                    \
    ZEL_FACTORY(CreateHistogramStream, (unsigned int channelId), (channelId), ())                                 \
    ZEL_FACTORY(CreateCnnStream, (const std::string& iStreamerName), (iStreamerName), (anyStreamer))              \
    ZEL_FACTORY(CreateInjectionStream, (const std::string& iStreamerName), (iStreamerName), (anyStreamer))        \
    ZEL_FACTORY(CreateCnnAppStream, (), (kAnyChannel, std::string()), ())                                         \
    ZEL_FACTORY(CreateCnnAppStream, (unsigned int channelId), (channelId, std::string()), ())                     \
    ZEL_FACTORY(CreateCnnAppStream, (unsigned int channelId, const std::string& name), (channelId, name), ())     \
    ZEL_FACTORY(CreateCnnAppStream, (const std::string& name), (name), ())

class CZelSensorPy
{
public:
    // Opens the sensor the text names (the SDK's Create with an empty second text). An empty
    // result is kept: every operation then raises "Sensor hasn't initilized".
    explicit CZelSensorPy(const std::string& name);
    // For the connection-state callback: the handle cast to the extended sensor (empty if it is
    // none).
    explicit CZelSensorPy(std::shared_ptr<ZelDev::CZelSensor> sensor);
    explicit CZelSensorPy(std::shared_ptr<ZelDev::CZelSensorExt> sensor);
    CZelSensorPy(const CZelSensorPy& other) = default;
    CZelSensorPy& operator=(const CZelSensorPy&) = delete;
    virtual ~CZelSensorPy();

    // Lifecycle. The forms of Init with records let the SDK fill the caller's objects.
    void Init();
    void Init(CHwInformationPy& hwInfo);
    void Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams);
    void Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams, ZelDev::CCnnLoadParams& cnnParams);
    void Start();
    // Starts every channel of the hardware description with its control parameters; the sizes
    // the SDK reports replace or join the entries of `channelSizes` under their channel keys.
    void Start(std::map<unsigned int, CPoint2DPy>& channelSizes, CHwInformationPy& hwInfo);
    void Start(std::map<unsigned int, CPoint2DPy>& channelSizes,
               std::map<unsigned int, ZelDev::CChannelControlParams>& channelControls);
    void Terminate();
    void Connect();
    void Disconnect();
    void Reset();
    ZelDev::EConnectionState ConnectionState() const;
    ZelDev::CZelSensor::ESensorState State() const;

    // Parameters, queries and recording. The Get operations with a record let the SDK fill the
    // caller's own object; the shorter forms fill in the SDK's defaults.
    float GetSensorTemperature(ZelDev::CZelSensor::ESensorTemperatureType type);
    std::map<ZelDev::CEntityVersion::EEntitiesID, ZelDev::CEntityVersion> Version();
    std::map<unsigned short, ZelDev::CSensorControlParams> SensorsControlParams();
    void GetSensorControlParams(ZelDev::CSensorControlParams& params, uint16_t sensorId);
    void SetSensorControlParams(const ZelDev::CSensorControlParams& params, uint16_t sensorId);
    void GetAutoExposureParams(ZelDev::CAutoExposureParams& params, uint16_t sensorId, ZelDev::EProjectors projector);
    void GetAutoExposureParams(ZelDev::CAutoExposureParams& params, uint16_t sensorId);
    void SetAutoExposureParams(const ZelDev::CAutoExposureParams& params, uint16_t sensorId,
                               ZelDev::EProjectors projector);
    void SetAutoExposureParams(const ZelDev::CAutoExposureParams& params, uint16_t sensorId);
    void LoadRegistersConfigurationFile(const std::string& fileName);
    // Fills the SDK record inside `data`; the per-sensor records it already built stay as they are.
    // The form without selectors asks for any calibration (not offered to Python).
    void GetCalibrationData(CCalibrationDataPy& data);
    void GetCalibrationData(CCalibrationDataPy& data, uint32_t first);
    void GetCalibrationData(CCalibrationDataPy& data, uint32_t first, int32_t second);
    void SetProjectorLevel(ZelDev::EProjectorLevel level, ZelDev::EProjectors projector);
    ZelDev::EProjectorLevel GetProjectorLevel(ZelDev::EProjectors projector);
    void Record(const std::string& path);
    void Record(const std::string& path, const std::string& options);
    void Record(const std::string& path, const std::string& options, uint64_t count);
    void Snapshot(const std::string& path);
    void Snapshot(const std::string& path, const std::string& options);
    void Snapshot(const std::string& path, const std::string& options, uint64_t count);
    void LoadCnnNetworks(const ZelDev::CCnnLoadParams& params);
    void ReleaseCnnNetworks();
    uint64_t DeviceTime();
    void SetChannelCropping(uint32_t channel, const ZelDev::CCropParams& params);
    void SetChannelDimensions(uint32_t channel, const ZelDev::CChannelDimensions& dimensions);
    void SetSensorHistogramsROI(const std::vector<CROIParamsPy>& regions, uint16_t sensorId);
    CAlternateProjectorModePy AlternateProjectorMode();
    void SetAlternateProjectorMode(const CAlternateProjectorModePy& mode);
    void CalibrateImu();
    void CalibrateImu(const std::string& first);
    void CalibrateImu(const std::string& first, const std::string& second);
    // Inject operations: an image enters one of the device's processing paths, and the frame the
    // path makes of it replaces what the caller's frame object holds (on success only). The image
    // is named by a file, or handed over as bytes with the three numbers by which the SDK reads
    // width * height * bytes-per-pixel of them: a shorter array is refused, and the SDK reads a
    // copy of the array's bytes (in index order), which no Python thread can change or free while
    // the device works.
    using ImageBytes = pybind11::array_t<unsigned char, pybind11::array::forcecast>;
    void InjectStereoImage2DepthStream(const std::string& fileName, CImageFramePy& frame);
    void InjectStereoImage2DepthStream(unsigned int width, unsigned int height, unsigned int bytesPerPixel,
                                       ImageBytes& image, CImageFramePy& frame);
    void InjectStereoImage2StereoStream(const std::string& fileName, CStereoFramePy& frame);
    void InjectStereoImage2StereoStream(unsigned int width, unsigned int height, unsigned int bytesPerPixel,
                                        ImageBytes& image, CStereoFramePy& frame);
    void InjectTrackingImage2TrackingStream(const std::string& fileName, CImageFramePy& frame);
    void InjectTrackingImage2TrackingStream(unsigned int width, unsigned int height, unsigned int bytesPerPixel,
                                            ImageBytes& image, CImageFramePy& frame);
    void InjectTrackingImage2FeaturesTrackingStream(const std::string& fileName, CFeaturesTrackingFramePy& frame);
    void InjectTrackingImage2FeaturesTrackingStream(unsigned int width, unsigned int height,
                                                    unsigned int bytesPerPixel, ImageBytes& image,
                                                    CFeaturesTrackingFramePy& frame);

    void StartNode(const std::string& node);
    void StopNode(const std::string& node);
    void SetInjectResolution(const std::string& name, const CPoint2DPy& resolution);

    // Connection-state callback: the callable (None: nothing) that every sensor's changes of
    // connection reach. The static callback is registered with the SDK sensor on every call.
    using ConnectionCallable = std::function<void(CZelSensorPy, ZelDev::EConnectionState, CZelErrorPy)>;
    // The static callback the SDK calls on its own threads is ZelPy::CallBack<CZelSensorPy, ...>
    // (CallbackPy.h), handed to the SDK sensor bound to it (ZelPy::StaticCallBack).
    void Register(ConnectionCallable callback);

    // Stream factories: each keeps the SDK's stream (empty or not) in its kind's slot and returns
    // a wrapper of it.
#define ZEL_DECLARE_FACTORY(Factory, Parameters, ...) ZelPy::KindOfFactory::Factory Factory Parameters;
    ZEL_SENSOR_FACTORIES(ZEL_DECLARE_FACTORY)
#undef ZEL_DECLARE_FACTORY

private:
    std::shared_ptr<ZelDev::CZelSensorExt> mSensor;
    // The stream the factories created last of each kind.
    ZelPy::KindList::Apply<ZelPy::CStreamSlots> mStreams;
};
