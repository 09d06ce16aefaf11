#include "ZelSensorPy.h"

#include <tuple>
#include <utility>

#include "CallbackPy.h"
#include "ContainersPy.h"
#include "EnumsPy.h"
#include "GuardedCall.h"
#include "Registration.h"

namespace
{
    constexpr const char* kSensorNotInitialised = "Sensor hasn't initilized";
    constexpr unsigned int kAnyChannel = 0xFFFFFFFFu;

    // Init lets the SDK fill copies of the caller's records while the interpreter lock is released
    // (other Python threads may use those objects meanwhile); the copies then go back into them,
    // so that they hold what the SDK wrote, also after a refusal.
    template <typename Map>
    void AssignEntries(Map& target, const Map& source)
    {
        // Entries are updated where they stand, so views of the entries that remain stay valid.
        for (auto it = target.begin(); it != target.end();)
            it = source.count(it->first) ? std::next(it) : target.erase(it);
        for (const auto& [key, value] : source)
            target.insert_or_assign(key, value);
    }

    void AssignRecord(ZelDev::CHwInformation& target, const ZelDev::CHwInformation& source)
    {
        AssignEntries(target.channels, source.channels);
        AssignEntries(target.sensors, source.sensors);
        AssignEntries(target.injectors, source.injectors);
    }

    // Runs `init` on copies of the hardware record and of `records` with the interpreter lock
    // released, then copies them back into the caller's objects and returns the SDK's result.
    template <typename Init, typename... Records>
    ZelDev::CZelError InitOnCopies(CHwInformationPy& hwInfo, Init init, Records&... records)
    {
        ZelDev::CHwInformation hw = hwInfo.Record();
        std::tuple<Records...> copies(records...);
        const ZelDev::CZelError result = ZelPy::WithoutGil(
            [&] { return std::apply([&](Records&... filled) { return init(hw, filled...); }, copies); });
        AssignRecord(hwInfo.Record(), hw);
        std::tie(records...) = copies;
        return result;
    }

    // Replaces the stream kept in a slot and wraps the new one.
    template <typename StreamPy, typename Stream>
    StreamPy Keep(std::shared_ptr<Stream>& slot, std::shared_ptr<Stream> created)
    {
        std::shared_ptr<Stream> previous = std::exchange(slot, std::move(created));
        ZelPy::DropShare(previous);
        return StreamPy(slot);
    }
}

#define ZEL_SENSOR_GUARD() \
    ZEL_GUARD(mSensor, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed", kSensorNotInitialised)

CZelSensorPy::CZelSensorPy(const std::string& name)
{
    const std::string options;
    mSensor = ZelDev::CZelSensorExt::Create(name, options);
}

CZelSensorPy::CZelSensorPy(std::shared_ptr<ZelDev::CZelSensor> sensor)
    : mSensor(std::dynamic_pointer_cast<ZelDev::CZelSensorExt>(sensor))
{
}

CZelSensorPy::CZelSensorPy(std::shared_ptr<ZelDev::CZelSensorExt> sensor) : mSensor(std::move(sensor)) {}

CZelSensorPy::~CZelSensorPy()
{
    ZelPy::DropShare(mInjectionStream);
    ZelPy::DropShare(mCnnStream);
    ZelPy::DropShare(mCnnAppStream);
    ZelPy::DropShare(mHistogramStream);
    ZelPy::DropShare(mPointCloudStream);
    ZelPy::DropShare(mSlamStream);
    ZelPy::DropShare(mFeaturesTrackingStream);
    ZelPy::DropShare(mImuStream);
    ZelPy::DropShare(mStereoStream);
    ZelPy::DropShare(mImageStream);
    ZelPy::DropShare(mDepthStream);
    ZelPy::DropShare(mSensor);
}

// Lifecycle.

// The lifecycle operations without arguments; the device may take its time to answer.
#define ZEL_SENSOR_LIFECYCLE(Operation)                                                                   \
    void CZelSensorPy::Operation()                                                                       \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        ZEL_CHECK(ZelPy::WithoutGil([this] { return mSensor->Operation(); }), "err");                    \
    }

ZEL_SENSOR_LIFECYCLE(Init)
ZEL_SENSOR_LIFECYCLE(Start)
ZEL_SENSOR_LIFECYCLE(Terminate)
ZEL_SENSOR_LIFECYCLE(Connect)
ZEL_SENSOR_LIFECYCLE(Disconnect)
ZEL_SENSOR_LIFECYCLE(Reset)

#undef ZEL_SENSOR_LIFECYCLE

void CZelSensorPy::Init(CHwInformationPy& hwInfo)
{
    ZEL_SENSOR_GUARD();
    ZEL_CHECK(InitOnCopies(hwInfo,
                           [this](ZelDev::CHwInformation& hw) {
                               // Made for the call only: the frame rate -1 leaves the choice to the device.
                               ZelDev::CDeviceParams deviceParams(ZelDev::eSensorResDefault, 0xFFFFFFFFu);
                               ZelDev::CCnnLoadParams cnnParams;
                               return mSensor->Init(hw, deviceParams, cnnParams);
                           }),
              "err");
}

void CZelSensorPy::Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams)
{
    ZEL_SENSOR_GUARD();
    ZEL_CHECK(InitOnCopies(
                  hwInfo,
                  [this](ZelDev::CHwInformation& hw, ZelDev::CDeviceParamsExt& device) { return mSensor->Init(hw, device); },
                  deviceParams),
              "err");
}

void CZelSensorPy::Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams,
                        ZelDev::CCnnLoadParams& cnnParams)
{
    ZEL_SENSOR_GUARD();
    ZEL_CHECK(InitOnCopies(hwInfo,
                           [this](ZelDev::CHwInformation& hw, ZelDev::CDeviceParamsExt& device,
                                  ZelDev::CCnnLoadParams& cnn) { return mSensor->Init(hw, device, cnn); },
                           deviceParams, cnnParams),
              "err");
}

void CZelSensorPy::Start(std::map<unsigned int, CPoint2DPy>& channelSizes, CHwInformationPy& hwInfo)
{
    ZEL_SENSOR_GUARD();
    // Keyed by the channel map's keys, not by the channels' identifiers.
    std::map<unsigned int, ZelDev::CChannelControlParams> channelControls;
    for (const auto& [key, channel] : hwInfo.Record().GetChannels())
        channelControls[key] = channel.ControlParams;
    Start(channelSizes, channelControls);
}

void CZelSensorPy::Start(std::map<unsigned int, CPoint2DPy>& channelSizes,
                         std::map<unsigned int, ZelDev::CChannelControlParams>& channelControls)
{
    ZEL_SENSOR_GUARD();
    std::map<unsigned int, ZelDev::CPoint2D> sizes;
    ZEL_CHECK(ZelPy::WithoutGil([&] { return mSensor->Start(sizes, channelControls); }), "err");
    for (const auto& [key, size] : sizes)
        channelSizes.insert_or_assign(key, CPoint2DPy(size));
}

ZelDev::EConnectionState CZelSensorPy::ConnectionState() const
{
    ZEL_SENSOR_GUARD();
    return mSensor->GetConnectionState();
}

ZelDev::CZelSensor::ESensorState CZelSensorPy::State() const
{
    ZEL_SENSOR_GUARD();
    return mSensor->GetState();
}

// Connection-state callback.

void CZelSensorPy::Register(ConnectionCallable callback)
{
    ZEL_SENSOR_GUARD();
    // The SDK waits for a call in flight, which may be waiting for the interpreter lock.
    ZEL_CHECK(ZelPy::WithoutGil([this] {
                  return mSensor->Register(ZelDev::CZelSensorExt::ConnectionCallback(&CZelSensorPy::CallBack));
              }),
              "err");
    gSensorCallback.Set(std::move(callback));
}

void CZelSensorPy::CallBack(std::shared_ptr<ZelDev::CZelSensor> sensor, ZelDev::EConnectionState state,
                            ZelDev::CZelError error) noexcept
{
    const ZelPy::CInterpreterEntry entry;
    if (!entry || gSensorCallback.Empty())
        return;
    try
    {
        ZelPy::CallStored(gSensorCallback, "CZelSensorPy::CallBack", [&](const auto& function) {
            CZelErrorPy value(error);
            CZelSensorPy sensorObject(std::move(sensor));
            function(std::move(sensorObject), state, std::move(value));
        });
    }
    catch (...)
    {
        // Nothing may reach the SDK's thread.
    }
}

// Stream factories. Each refuses a sensor object without SDK sensor, then keeps what the SDK
// gives (an empty handle included) in its kind's slot and wraps it.

#define ZEL_SENSOR_FACTORY(StreamPy, Factory, Parameters, Slot, SdkCall)                                  \
    StreamPy CZelSensorPy::Factory Parameters                                                            \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        return Keep<StreamPy>(Slot, mSensor->SdkCall);                                                   \
    }

ZEL_SENSOR_FACTORY(CDepthStreamPy, CreateDepthStream, (unsigned int iChannelID), mDepthStream,
                   CreateDepthStream(iChannelID))
ZEL_SENSOR_FACTORY(CImageStreamPy, CreateImageStream, (), mImageStream, CreateImageStream(kAnyChannel))
ZEL_SENSOR_FACTORY(CImageStreamPy, CreateImageStream, (unsigned int channelId), mImageStream,
                   CreateImageStream(channelId))
ZEL_SENSOR_FACTORY(CImageStreamPy, CreateImageStream, (const std::string& name), mImageStream, CreateImageStream(name))
ZEL_SENSOR_FACTORY(CStereoStreamPy, CreateStereoStream, (unsigned int iChannelID), mStereoStream,
                   CreateStereoStream(iChannelID))
ZEL_SENSOR_FACTORY(CImuStreamPy, CreateImuStream, (unsigned int iChannelID), mImuStream, CreateImuStream(iChannelID))
ZEL_SENSOR_FACTORY(CSlamStreamPy, CreateSlamStream, (unsigned int iChannelID), mSlamStream,
                   CreateSlamStream(iChannelID))
ZEL_SENSOR_FACTORY(CFeaturesTrackingStreamPy, CreateFeaturesTrackingStream, (const std::string& iStreamerName),
                   mFeaturesTrackingStream, CreateFeaturesTrackingStream(iStreamerName))
ZEL_SENSOR_FACTORY(CPointCloudStreamPy, CreatePointCloudStream, (unsigned int iChannelID), mPointCloudStream,
                   CreatePointCloudStream(iChannelID))
ZEL_SENSOR_FACTORY(CHistogramStreamPy, CreateHistogramStream, (unsigned int channelId), mHistogramStream,
                   CreateHistogramStream(channelId))
ZEL_SENSOR_FACTORY(CCnnStreamPy, CreateCnnStream, (const std::string& iStreamerName), mCnnStream,
                   CreateCnnStream(iStreamerName))
ZEL_SENSOR_FACTORY(CInjectionStreamPy, CreateInjectionStream, (const std::string& iStreamerName), mInjectionStream,
                   CreateInjectionStream(iStreamerName))
ZEL_SENSOR_FACTORY(CCnnAppStreamPy, CreateCnnAppStream, (), mCnnAppStream,
                   CreateCnnAppStream(kAnyChannel, std::string()))
ZEL_SENSOR_FACTORY(CCnnAppStreamPy, CreateCnnAppStream, (unsigned int channelId), mCnnAppStream,
                   CreateCnnAppStream(channelId, std::string()))
ZEL_SENSOR_FACTORY(CCnnAppStreamPy, CreateCnnAppStream, (unsigned int channelId, const std::string& name),
                   mCnnAppStream, CreateCnnAppStream(channelId, name))
ZEL_SENSOR_FACTORY(CCnnAppStreamPy, CreateCnnAppStream, (const std::string& name), mCnnAppStream,
                   CreateCnnAppStream(name))

#undef ZEL_SENSOR_FACTORY

void BindZelSensor(py::module_& m)
{
    using Sensor = CZelSensorPy;
    using MapUintPoint = std::map<unsigned int, CPoint2DPy>;
    const auto anyChannel = py::arg("iChannelID") = kAnyChannel;
    const auto anyStreamer = py::arg("iStreamerName") = std::string();

    py::class_<Sensor> sensor(m, "ZelSensor");
    ZelPy::BindEnum<ZelDev::ESensorState>(sensor);
    ZelPy::BindEnum<ZelDev::ESensorTemperatureType>(sensor);
    ZelPy::BindEnum<ZelDev::EConnectionState>(sensor);
    ZelPy::BindEnum<ZelDev::EProjectorLevel>(sensor);
    ZelPy::BindEnum<ZelDev::EProjectors>(sensor);
    sensor.def(py::init<const std::string&>())
        .def("Init", py::overload_cast<>(&Sensor::Init))
        .def("Init", py::overload_cast<CHwInformationPy&>(&Sensor::Init))
        .def("Init", py::overload_cast<CHwInformationPy&, ZelDev::CDeviceParamsExt&>(&Sensor::Init))
        .def("Init", py::overload_cast<CHwInformationPy&, ZelDev::CDeviceParamsExt&, ZelDev::CCnnLoadParams&>(
                         &Sensor::Init))
        .def("Start", py::overload_cast<>(&Sensor::Start))
        .def("Start", py::overload_cast<MapUintPoint&, CHwInformationPy&>(&Sensor::Start))
        .def("Terminate", &Sensor::Terminate)
        .def("Connect", &Sensor::Connect)
        .def("Disconnect", &Sensor::Disconnect)
        .def_property_readonly("ConnectionState", &Sensor::ConnectionState)
        .def_property_readonly("State", &Sensor::State)
        // "GetSensorTemperature"
        .def("Register", &Sensor::Register)
        .def("Reset", &Sensor::Reset)
        // "Version", "SensorsControlParams"
        // "GetSensorControlParams", "SetSensorControlParams"
        // "GetAutoExposureParams" (2), "SetAutoExposureParams" (2)
        // "LoadRegistersConfigurationFile"
        // "GetCalibrationData" (2)
        // "SetProjectorLevel", "GetProjectorLevel"
        // "Record" (3), "Snapshot" (3)
        // "LoadCnnNetworks", "ReleaseCnnNetworks"
        // "DeviceTime"
        // "SetChannelCropping", "SetChannelDimensions", "SetSensorHistogramsROI"
        // "AlternateProjectorMode"
        // "CalibrateImu" (3)
        // "InjectStereoImage2DepthStream", "InjectStereoImage2StereoStream",
        // "InjectTrackingImage2TrackingStream", "InjectTrackingImage2FeaturesTrackingStream" (2 each)
        // "StartNode", "StopNode", "SetInjectResolution"
        .def("CreateDepthStream", &Sensor::CreateDepthStream, anyChannel)
        .def("CreateImageStream", py::overload_cast<>(&Sensor::CreateImageStream))
        .def("CreateImageStream", py::overload_cast<unsigned int>(&Sensor::CreateImageStream))
        .def("CreateImageStream", py::overload_cast<const std::string&>(&Sensor::CreateImageStream))
        .def("CreateStereoStream", &Sensor::CreateStereoStream, anyChannel)
        .def("CreateImuStream", &Sensor::CreateImuStream, anyChannel)
        .def("CreateSlamStream", &Sensor::CreateSlamStream, anyChannel)
        .def("CreateFeaturesTrackingStream", &Sensor::CreateFeaturesTrackingStream, anyStreamer)
        .def("CreatePointCloudStream", &Sensor::CreatePointCloudStream, anyChannel)
        .def("CreateHistogramStream", &Sensor::CreateHistogramStream)
        .def("CreateCnnStream", &Sensor::CreateCnnStream, anyStreamer)
        .def("CreateInjectionStream", &Sensor::CreateInjectionStream, anyStreamer)
        .def("CreateCnnAppStream", py::overload_cast<>(&Sensor::CreateCnnAppStream))
        .def("CreateCnnAppStream", py::overload_cast<unsigned int>(&Sensor::CreateCnnAppStream))
        .def("CreateCnnAppStream", py::overload_cast<unsigned int, const std::string&>(&Sensor::CreateCnnAppStream))
        .def("CreateCnnAppStream", py::overload_cast<const std::string&>(&Sensor::CreateCnnAppStream));
}
