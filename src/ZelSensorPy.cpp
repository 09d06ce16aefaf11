#include "BindingInternals.h"

#include "ZelSensorPy.h"

#include <array>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#include "CallbackPy.h"
#include "FilledObjects.h"
#include "GuardedCall.h"
#include "Registration.h"

namespace
{
    constexpr const char* kSensorNotInitialised = "Sensor hasn't initilized";
    constexpr unsigned int kAnyChannel = 0xFFFFFFFFu;
    // What the shorter forms pass for the arguments they leave out.
    constexpr uint32_t kAnyCalibration = 0xFFFFFFFFu;
    constexpr int32_t kDefaultCalibrationSelector = std::numeric_limits<int32_t>::max();
    constexpr uint64_t kUnlimitedCount = std::numeric_limits<uint64_t>::max();

    // How the SDK's Init answered, for the refusal of its write-back: whether it succeeded, its
    // code (as the module's errors write codes) and its text.
    std::string Outcome(const ZelDev::CZelError& result)
    {
        std::ostringstream text;
        text << (static_cast<ZelDev::EErrorCode>(result) == ZelDev::eErrorCodeOK ? "succeeded" : "failed") << " (0x"
             << std::hex << static_cast<uint32_t>(static_cast<int>(result)) << ": \""
             << static_cast<std::string>(result) << "\")";
        return text.str();
    }

    // Init lets the SDK fill copies of the caller's records while the interpreter lock is released
    // (other Python threads may use those objects meanwhile); what the SDK changed in the copies
    // then goes into the records (FilledObjects.h: another Init with one of them waits until this
    // one has written back). Writing the hardware record back erases the entries the SDK removed,
    // which is refused while a Python view points into one (CHwInformationPy::WriteChanges). Only
    // then, after the SDK's call, is anything refused: every record keeps what it held, and Init
    // raises BufferError telling how the SDK answered. A view of an entry the SDK describes again
    // never stops Init: that entry is assigned in place. A signal handler's exception comes out
    // once the records hold what the SDK wrote, with the refused write-back or the SDK's refusal
    // (raised by `check`) as its context.
    template <typename Check, typename Init, typename... Records>
    void InitOnCopies(Check check, CHwInformationPy& hwInfo, Init init, Records&... records)
    {
        ZelPy::CFill fill(hwInfo, records...);
        const ZelDev::CHwInformation handedHw = hwInfo.Record();
        const std::tuple<Records...> handed(records...);
        ZelDev::CHwInformation hw = handedHw;
        std::tuple<Records...> copies = handed;
        fill.Run([&] { return std::apply([&](Records&... filled) { return init(hw, filled...); }, copies); },
                 [&](const ZelDev::CZelError& result) {
                     try
                     {
                         hwInfo.WriteChanges(handedHw, hw);
                     }
                     catch (const py::buffer_error& refused)
                     {
                         // The SDK's text is not known to be UTF-8.
                         ZelPy::Raise(PyExc_BufferError,
                                      "The SDK's Init " + Outcome(result) +
                                          ", but what it wrote was not written back, and the objects passed to "
                                          "Init keep what they held (a view points into an entry that the "
                                          "device's description lacks): " +
                                          refused.what());
                     }
                     ZelPy::WriteEachChanged(std::tie(records...), handed, copies);
                     check(result);
                 });
    }

    // The bytes of an image for the SDK, which reads width * height * bytesPerPixel of them from
    // the pointer it gets. The array must hold that many. The SDK reads them with the interpreter
    // lock released, while another Python thread could write to the array, resize or free it: so
    // it gets a copy, taken in the array's index order (also from an array with gaps or another
    // order in memory).
    std::vector<unsigned char> CopyImage(const char* operation, uint32_t width, uint32_t height,
                                         uint32_t bytesPerPixel, CZelSensorPy::ImageBytes& image)
    {
        // The SDK is handed a writable pointer: a read-only array is refused ("array is not writeable").
        image.mutable_data();
        const uint64_t pixels = static_cast<uint64_t>(width) * height;
        const uint64_t held = static_cast<uint64_t>(image.size());
        if (bytesPerPixel != 0 && pixels > held / bytesPerPixel)
            throw py::value_error(std::string(operation) + ": the byte array holds " + std::to_string(held) +
                                  " bytes, fewer than the image of " + std::to_string(width) + " x " +
                                  std::to_string(height) + " pixels of " + std::to_string(bytesPerPixel) +
                                  " bytes needs");
        const size_t needed = static_cast<size_t>(pixels * bytesPerPixel);
        // Never empty, so the SDK always gets a valid pointer.
        std::vector<unsigned char> bytes(needed ? needed : 1);
        if (needed == 0)
            return bytes;
        if (image.flags() & py::array::c_style)
        {
            std::memcpy(bytes.data(), image.data(), needed);
            return bytes;
        }
        auto ordered = py::array_t<unsigned char, py::array::c_style | py::array::forcecast>::ensure(image);
        if (!ordered)
            throw py::error_already_set();
        std::memcpy(bytes.data(), ordered.data(), needed);
        return bytes;
    }

    // Runs an inject call of the SDK (which may wait for the device) with the interpreter lock
    // released; on success the caller's frame object holds the frame the SDK gave (none if it gave
    // none), before any signal handler runs, so also when a handler's exception comes out. Views
    // taken of the object before keep their own share of the frame it held. Two injects into one
    // frame object take effect in the order in which the device made their frames
    // (FilledObjects.h).
    template <class FramePy, class Result, class Call>
    void InjectInto(FramePy& frame, Call call)
    {
        ZelPy::CFill fill(frame);
        std::shared_ptr<const Result> result;
        fill.Run([&] { return call(result); }, [&](const ZelDev::CZelError& answer) {
            ZEL_CHECK(answer, "err");
            frame = FramePy(std::move(result));
        });
    }

    // Replaces the stream kept in a slot and wraps the new one. The wrapper is made before the
    // previous stream is let go: letting go may release the interpreter lock, and another thread
    // may then put its own stream into the slot. The signal handlers run once the lock is back,
    // and a handler's exception comes out of the factory; the new stream stays in the slot.
    template <typename StreamPy, typename Stream>
    StreamPy Keep(std::shared_ptr<Stream>& slot, std::shared_ptr<Stream> created)
    {
        StreamPy wrapped(created);
        std::shared_ptr<Stream> previous = std::exchange(slot, std::move(created));
        ZelPy::DropShare(previous);
        ZelPy::RunSignalHandlers();
        return wrapped;
    }
}

#define ZEL_SENSOR_GUARD() \
    ZEL_GUARD(mSensor, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed", kSensorNotInitialised)

// A check of the SDK's result that raises its refusal as made at the place of the macro.
#define ZEL_SENSOR_CHECK [](const ::ZelDev::CZelError& zelAnswer_) { ZEL_CHECK(zelAnswer_, "err"); }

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

// A destructor cannot raise: a signal handler whose signal arrives while the drops have let go of
// the interpreter lock stays pending, and runs at the next bytecode, as after any deallocator.
CZelSensorPy::~CZelSensorPy() { mStreams.Release(mSensor); }

// Lifecycle.

// The lifecycle operations without arguments; the device may take its time to answer.
#define ZEL_SENSOR_LIFECYCLE(Operation)                                                                   \
    void CZelSensorPy::Operation()                                                                       \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        ZEL_CHECK_WITHOUT_GIL(mSensor->Operation(), "err");                                              \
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
    InitOnCopies(ZEL_SENSOR_CHECK, hwInfo, [this](ZelDev::CHwInformation& hw) {
        // Made for the call only: the frame rate -1 leaves the choice to the device.
        ZelDev::CDeviceParams deviceParams(ZelDev::eSensorResDefault, 0xFFFFFFFFu);
        ZelDev::CCnnLoadParams cnnParams;
        return mSensor->Init(hw, deviceParams, cnnParams);
    });
}

void CZelSensorPy::Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams)
{
    ZEL_SENSOR_GUARD();
    InitOnCopies(
        ZEL_SENSOR_CHECK, hwInfo,
        [this](ZelDev::CHwInformation& hw, ZelDev::CDeviceParamsExt& device) { return mSensor->Init(hw, device); },
        deviceParams);
}

void CZelSensorPy::Init(CHwInformationPy& hwInfo, ZelDev::CDeviceParamsExt& deviceParams,
                        ZelDev::CCnnLoadParams& cnnParams)
{
    ZEL_SENSOR_GUARD();
    InitOnCopies(ZEL_SENSOR_CHECK, hwInfo,
                 [this](ZelDev::CHwInformation& hw, ZelDev::CDeviceParamsExt& device, ZelDev::CCnnLoadParams& cnn) {
                     return mSensor->Init(hw, device, cnn);
                 },
                 deviceParams, cnnParams);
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

// The sizes the SDK reports on success go into the caller's map before any signal handler runs:
// the sensor has started. The map is the device's output only: it is handed an empty map, so
// nothing another thread writes into the caller's map while the device works can change what
// it reports. Each entry it reports goes in, as if such a write had come before Start (also
// over it); the entries it does not report keep what they hold. Another Start into the same map
// waits until this one has written back (FilledObjects.h).
void CZelSensorPy::Start(std::map<unsigned int, CPoint2DPy>& channelSizes,
                         std::map<unsigned int, ZelDev::CChannelControlParams>& channelControls)
{
    ZEL_SENSOR_GUARD();
    ZelPy::CFill fill(channelSizes);
    std::map<unsigned int, ZelDev::CPoint2D> sizes;
    fill.Run([&] { return mSensor->Start(sizes, channelControls); }, [&](const ZelDev::CZelError& result) {
        ZEL_CHECK(result, "err");
        for (const auto& [key, size] : sizes)
            channelSizes.insert_or_assign(key, CPoint2DPy(size));
    });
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

// Parameters, queries and recording: each a guarded call of one SDK operation.

#define ZEL_SENSOR_CALL(call)                                                                             \
    do                                                                                                   \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        ZEL_CHECK(mSensor->call, "err");                                                                 \
    } while (0)

float CZelSensorPy::GetSensorTemperature(ZelDev::CZelSensor::ESensorTemperatureType type)
{
    float temperature = 0.0f;
    ZEL_SENSOR_CALL(GetSensorTemperature(type, temperature));
    return temperature;
}

std::map<ZelDev::CEntityVersion::EEntitiesID, ZelDev::CEntityVersion> CZelSensorPy::Version()
{
    std::map<ZelDev::CEntityVersion::EEntitiesID, ZelDev::CEntityVersion> versions;
    ZEL_SENSOR_CALL(GetVersion(versions));
    return versions;
}

std::map<unsigned short, ZelDev::CSensorControlParams> CZelSensorPy::SensorsControlParams()
{
    std::map<unsigned short, ZelDev::CSensorControlParams> params;
    ZEL_SENSOR_CALL(GetSensorsControlParams(params));
    return params;
}

void CZelSensorPy::GetSensorControlParams(ZelDev::CSensorControlParams& params, uint16_t sensorId)
{
    ZEL_SENSOR_CALL(GetSensorControlParams(params, sensorId));
}

void CZelSensorPy::SetSensorControlParams(const ZelDev::CSensorControlParams& params, uint16_t sensorId)
{
    ZEL_SENSOR_CALL(SetSensorControlParams(params, sensorId));
}

void CZelSensorPy::GetAutoExposureParams(ZelDev::CAutoExposureParams& params, uint16_t sensorId,
                                         ZelDev::EProjectors projector)
{
    ZEL_SENSOR_CALL(GetAutoExposureParams(params, sensorId, projector));
}

void CZelSensorPy::GetAutoExposureParams(ZelDev::CAutoExposureParams& params, uint16_t sensorId)
{
    GetAutoExposureParams(params, sensorId, ZelDev::eProjectorPatterns);
}

void CZelSensorPy::SetAutoExposureParams(const ZelDev::CAutoExposureParams& params, uint16_t sensorId,
                                         ZelDev::EProjectors projector)
{
    ZEL_SENSOR_CALL(SetAutoExposureParams(params, sensorId, projector));
}

void CZelSensorPy::SetAutoExposureParams(const ZelDev::CAutoExposureParams& params, uint16_t sensorId)
{
    SetAutoExposureParams(params, sensorId, ZelDev::eProjectorPatterns);
}

void CZelSensorPy::LoadRegistersConfigurationFile(const std::string& fileName)
{
    ZEL_SENSOR_CALL(LoadRegistersConfigurationFile(fileName));
}

void CZelSensorPy::GetCalibrationData(CCalibrationDataPy& data)
{
    GetCalibrationData(data, kAnyCalibration, kDefaultCalibrationSelector);
}

void CZelSensorPy::GetCalibrationData(CCalibrationDataPy& data, uint32_t first)
{
    GetCalibrationData(data, first, kDefaultCalibrationSelector);
}

void CZelSensorPy::GetCalibrationData(CCalibrationDataPy& data, uint32_t first, int32_t second)
{
    ZEL_SENSOR_CALL(GetCalibrationData(data.Record(), first, second));
}

void CZelSensorPy::SetProjectorLevel(ZelDev::EProjectorLevel level, ZelDev::EProjectors projector)
{
    ZEL_SENSOR_CALL(SetProjectorLevel(level, projector));
}

ZelDev::EProjectorLevel CZelSensorPy::GetProjectorLevel(ZelDev::EProjectors projector)
{
    ZelDev::EProjectorLevel level = ZelDev::eProjectorOff;
    ZEL_SENSOR_CALL(GetProjectorLevel(level, projector));
    return level;
}

void CZelSensorPy::Record(const std::string& path) { Record(path, std::string(), kUnlimitedCount); }

void CZelSensorPy::Record(const std::string& path, const std::string& options) { Record(path, options, kUnlimitedCount); }

void CZelSensorPy::Record(const std::string& path, const std::string& options, uint64_t count)
{
    ZEL_SENSOR_CALL(Record(path, options, count));
}

void CZelSensorPy::Snapshot(const std::string& path) { Snapshot(path, std::string(), kUnlimitedCount); }

void CZelSensorPy::Snapshot(const std::string& path, const std::string& options)
{
    Snapshot(path, options, kUnlimitedCount);
}

void CZelSensorPy::Snapshot(const std::string& path, const std::string& options, uint64_t count)
{
    ZEL_SENSOR_CALL(Snapshot(path, options, count));
}

void CZelSensorPy::LoadCnnNetworks(const ZelDev::CCnnLoadParams& params) { ZEL_SENSOR_CALL(LoadCnnNetworks(params)); }

void CZelSensorPy::ReleaseCnnNetworks() { ZEL_SENSOR_CALL(ReleaseCnnNetworks()); }

uint64_t CZelSensorPy::DeviceTime()
{
    uint64_t time = 0;
    ZEL_SENSOR_CALL(GetDeviceTime(time));
    return time;
}

void CZelSensorPy::SetChannelCropping(uint32_t channel, const ZelDev::CCropParams& params)
{
    ZEL_SENSOR_CALL(SetChannelCropping(channel, params));
}

void CZelSensorPy::SetChannelDimensions(uint32_t channel, const ZelDev::CChannelDimensions& dimensions)
{
    ZEL_SENSOR_CALL(SetChannelDimensions(channel, dimensions));
}

void CZelSensorPy::SetSensorHistogramsROI(const std::vector<CROIParamsPy>& regions, uint16_t sensorId)
{
    ZEL_SENSOR_GUARD();
    const std::vector<ZelDev::CROIParams> sdkRegions(regions.begin(), regions.end());
    ZEL_CHECK(mSensor->SetSensorHistogramsROI(sdkRegions, sensorId), "err");
}

CAlternateProjectorModePy CZelSensorPy::AlternateProjectorMode()
{
    CAlternateProjectorModePy mode;
    ZEL_SENSOR_CALL(GetAlternateProjectorMode(mode.AlternateModeEnable, mode.NumFramesPattern, mode.NumFramesFlood));
    return mode;
}

void CZelSensorPy::SetAlternateProjectorMode(const CAlternateProjectorModePy& mode)
{
    ZEL_SENSOR_CALL(SetAlternateProjectorMode(mode.AlternateModeEnable, mode.NumFramesPattern, mode.NumFramesFlood));
}

void CZelSensorPy::CalibrateImu() { CalibrateImu(std::string(), std::string()); }

void CZelSensorPy::CalibrateImu(const std::string& first) { CalibrateImu(first, std::string()); }

void CZelSensorPy::CalibrateImu(const std::string& first, const std::string& second)
{
    ZEL_SENSOR_CALL(CalibrateImu(first, second));
}

void CZelSensorPy::StartNode(const std::string& node) { ZEL_SENSOR_CALL(StartNode(node)); }

void CZelSensorPy::StopNode(const std::string& node) { ZEL_SENSOR_CALL(StopNode(node)); }

void CZelSensorPy::SetInjectResolution(const std::string& name, const CPoint2DPy& resolution)
{
    const ZelDev::CPoint2D point(resolution.X(), resolution.Y());
    ZEL_SENSOR_CALL(SetInjectResolution(name, point));
}

#undef ZEL_SENSOR_CALL

// Inject operations: the file form and the byte form of each path.

#define ZEL_SENSOR_INJECT(Operation, FramePy, Result)                                                    \
    void CZelSensorPy::Operation(const std::string& fileName, FramePy& frame)                           \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        ZelPy::CheckFileName(fileName);                                                                  \
        InjectInto<FramePy, ZelDev::Result>(frame, [&](std::shared_ptr<const ZelDev::Result>& result) {  \
            return mSensor->Operation(fileName, result);                                                 \
        });                                                                                              \
    }                                                                                                    \
    void CZelSensorPy::Operation(unsigned int width, unsigned int height, unsigned int bytesPerPixel,     \
                                 ImageBytes& image, FramePy& frame)                                      \
    {                                                                                                    \
        ZEL_SENSOR_GUARD();                                                                              \
        std::vector<unsigned char> bytes = CopyImage(#Operation, width, height, bytesPerPixel, image);   \
        InjectInto<FramePy, ZelDev::Result>(frame, [&](std::shared_ptr<const ZelDev::Result>& result) {  \
            return mSensor->Operation(width, height, bytesPerPixel, bytes.data(), result);               \
        });                                                                                              \
    }

ZEL_SENSOR_INJECT(InjectStereoImage2DepthStream, CImageFramePy, CImageFrame)
ZEL_SENSOR_INJECT(InjectStereoImage2StereoStream, CStereoFramePy, CStereoImageFrame)
ZEL_SENSOR_INJECT(InjectTrackingImage2TrackingStream, CImageFramePy, CImageFrame)
ZEL_SENSOR_INJECT(InjectTrackingImage2FeaturesTrackingStream, CFeaturesTrackingFramePy, CFeaturesTrackingFrame)

#undef ZEL_SENSOR_INJECT

// Connection-state callback.

void CZelSensorPy::Register(ConnectionCallable callback)
{
    ZEL_SENSOR_GUARD();
    // The holder's registration step (CallbackHolders.h): the SDK waits for a call in flight, which
    // may be waiting for the interpreter lock. The SDK always gets the static callback, bound to
    // this SDK sensor, which finds the holder empty after Register(None); a refusal leaves the
    // holder as it was.
    ZelPy::gCallbackHolder<CZelSensorPy>.Register(
        mSensor.get(), std::move(callback), {ZelPy::EAsk::Callback, ZelPy::ERefusedUnregistration::KeepsHolder},
        [this](ZelPy::EAsk) {
            return mSensor->Register(
                ZelPy::StaticCallBack<CZelSensorPy, ZelDev::CZelSensor, ZelDev::EConnectionState>(mSensor.get()));
        },
        ZEL_SENSOR_CHECK);
}

// Stream factories. Each refuses a sensor object without SDK sensor, then keeps what the SDK
// gives (an empty handle included) in its kind's slot and wraps it.

#define ZEL_SENSOR_FACTORY(Factory, Parameters, Arguments, PythonParameters)                             \
    ZelPy::KindOfFactory::Factory CZelSensorPy::Factory Parameters                                       \
    {                                                                                                    \
        using StreamPy = ZelPy::KindOfFactory::Factory;                                                  \
        ZEL_SENSOR_GUARD();                                                                              \
        return Keep<StreamPy>(mStreams.Slot<StreamPy>(), mSensor->Factory Arguments);                    \
    }

ZEL_SENSOR_FACTORIES(ZEL_SENSOR_FACTORY)

#undef ZEL_SENSOR_FACTORY

namespace
{
    // An inject operation's two forms, the file form first.
    template <class FramePy>
    void DefInject(ZelPy::Class<CZelSensorPy>& sensor, const char* name,
                   void (CZelSensorPy::*fileForm)(const std::string&, FramePy&),
                   void (CZelSensorPy::*byteForm)(unsigned int, unsigned int, unsigned int, CZelSensorPy::ImageBytes&,
                                                  FramePy&))
    {
        sensor.def(name, fileForm).def(name, byteForm);
    }

    // Registers one form of a factory: DefFactory<Form>(sensor, name, &Factory)(Python parameters).
    template <class Form>
    auto DefFactory(ZelPy::Class<CZelSensorPy>& sensor, const char* name, Form form)
    {
        return [&sensor, name, form](const auto&... pythonParameters) {
            sensor.def(name, form, pythonParameters...);
        };
    }

    // A kind row whose factory has no form among the factories' rows stops the build.
    constexpr std::string_view kFactoryForms[] = {
#define ZEL_FACTORY_NAME(Factory, ...) #Factory,
        ZEL_SENSOR_FACTORIES(ZEL_FACTORY_NAME)
#undef ZEL_FACTORY_NAME
    };

    constexpr bool HasForm(std::string_view factory)
    {
        for (std::string_view form : kFactoryForms)
            if (form == factory)
                return true;
        return false;
    }

#define ZEL_CHECK_FACTORY(StreamPy, Name, Stream, Frame, FrameClass, NotInitialised, ErrorName, CallbackPrefix, \
                          Refusal, Factory)                                                                     \
    static_assert(HasForm(#Factory), "the factory of " Name " has no row in ZEL_SENSOR_FACTORIES");
    ZEL_STREAM_KINDS(ZEL_CHECK_FACTORY)
#undef ZEL_CHECK_FACTORY
}

void InitZelSensor(py::module_&)
{
    using Sensor = CZelSensorPy;
    using MapUintPoint = std::map<unsigned int, CPoint2DPy>;
    const auto anyChannel = py::arg("iChannelID") = kAnyChannel;
    const auto anyStreamer = py::arg("iStreamerName") = std::string();

    auto sensor = ZelPy::Class<Sensor>::Of();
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
        .def("GetSensorTemperature", &Sensor::GetSensorTemperature)
        .def("Register", &Sensor::Register)
        .def("Reset", &Sensor::Reset)
        .def_property_readonly("Version", &Sensor::Version)
        .def_property_readonly("SensorsControlParams", &Sensor::SensorsControlParams)
        .def("GetSensorControlParams", &Sensor::GetSensorControlParams)
        .def("SetSensorControlParams", &Sensor::SetSensorControlParams)
        .def("GetAutoExposureParams",
             py::overload_cast<ZelDev::CAutoExposureParams&, uint16_t, ZelDev::EProjectors>(&Sensor::GetAutoExposureParams))
        .def("GetAutoExposureParams",
             py::overload_cast<ZelDev::CAutoExposureParams&, uint16_t>(&Sensor::GetAutoExposureParams))
        .def("SetAutoExposureParams", py::overload_cast<const ZelDev::CAutoExposureParams&, uint16_t, ZelDev::EProjectors>(
                                          &Sensor::SetAutoExposureParams))
        .def("SetAutoExposureParams",
             py::overload_cast<const ZelDev::CAutoExposureParams&, uint16_t>(&Sensor::SetAutoExposureParams))
        .def("LoadRegistersConfigurationFile", &Sensor::LoadRegistersConfigurationFile)
        .def("GetCalibrationData", py::overload_cast<CCalibrationDataPy&, uint32_t>(&Sensor::GetCalibrationData))
        .def("GetCalibrationData", py::overload_cast<CCalibrationDataPy&, uint32_t, int32_t>(&Sensor::GetCalibrationData))
        .def("SetProjectorLevel", &Sensor::SetProjectorLevel)
        .def("GetProjectorLevel", &Sensor::GetProjectorLevel)
        .def("Record", py::overload_cast<const std::string&>(&Sensor::Record))
        .def("Record", py::overload_cast<const std::string&, const std::string&>(&Sensor::Record))
        .def("Record", py::overload_cast<const std::string&, const std::string&, uint64_t>(&Sensor::Record))
        .def("Snapshot", py::overload_cast<const std::string&>(&Sensor::Snapshot))
        .def("Snapshot", py::overload_cast<const std::string&, const std::string&>(&Sensor::Snapshot))
        .def("Snapshot", py::overload_cast<const std::string&, const std::string&, uint64_t>(&Sensor::Snapshot))
        .def("LoadCnnNetworks", &Sensor::LoadCnnNetworks)
        .def("ReleaseCnnNetworks", &Sensor::ReleaseCnnNetworks)
        .def_property_readonly("DeviceTime", &Sensor::DeviceTime)
        .def("SetChannelCropping", &Sensor::SetChannelCropping)
        .def("SetChannelDimensions", &Sensor::SetChannelDimensions)
        .def("SetSensorHistogramsROI", &Sensor::SetSensorHistogramsROI)
        .def_property("AlternateProjectorMode", &Sensor::AlternateProjectorMode, &Sensor::SetAlternateProjectorMode)
        .def("CalibrateImu", py::overload_cast<>(&Sensor::CalibrateImu))
        .def("CalibrateImu", py::overload_cast<const std::string&>(&Sensor::CalibrateImu))
        .def("CalibrateImu", py::overload_cast<const std::string&, const std::string&>(&Sensor::CalibrateImu));
    DefInject<CImageFramePy>(sensor, "InjectStereoImage2DepthStream", &Sensor::InjectStereoImage2DepthStream,
                             &Sensor::InjectStereoImage2DepthStream);
    DefInject<CStereoFramePy>(sensor, "InjectStereoImage2StereoStream", &Sensor::InjectStereoImage2StereoStream,
                              &Sensor::InjectStereoImage2StereoStream);
    DefInject<CImageFramePy>(sensor, "InjectTrackingImage2TrackingStream", &Sensor::InjectTrackingImage2TrackingStream,
                             &Sensor::InjectTrackingImage2TrackingStream);
    DefInject<CFeaturesTrackingFramePy>(sensor, "InjectTrackingImage2FeaturesTrackingStream",
                                        &Sensor::InjectTrackingImage2FeaturesTrackingStream,
                                        &Sensor::InjectTrackingImage2FeaturesTrackingStream);
    sensor.def("StartNode", &Sensor::StartNode)
        .def("StopNode", &Sensor::StopNode)
        .def("SetInjectResolution", &Sensor::SetInjectResolution);
#define ZEL_DEF_FACTORY(Factory, Parameters, Arguments, PythonParameters)                                \
    DefFactory<ZelPy::KindOfFactory::Factory(Sensor::*) Parameters>(sensor, #Factory, &Sensor::Factory)  \
        PythonParameters;
    ZEL_SENSOR_FACTORIES(ZEL_DEF_FACTORY)
#undef ZEL_DEF_FACTORY
}
