// The stand-in sensor's state machine, connection, connection-state callback and stream
// factories (SimSensor.h describes them).
#include "SimSensorImpl.h"

namespace ZelSim::Sensor
{
    namespace
    {
        // The operations that take the device's answer time, and the other scriptable ones.
        const Args kAnswered{"Init", "Start", "Terminate", "Reset", "Connect", "Disconnect"};
        // Each answered name is declared as an operation key, and again with the ".delay_ms"
        // suffix as a value key; Answer reads that value key through TakeTime after every answered
        // call.
        const KeyDeclaration kAnsweredOps(KeyKind::Operation, SensorKeys(kAnswered));
        const KeyDeclaration kDelays(KeyKind::Value, SensorKeys(kAnswered, ".delay_ms"));
        // The factory names come from the same ZEL_SIM_SENSOR_FACTORIES list that generates the
        // factory methods at the end of the file, so adding a factory there declares its key as
        // well.
        const KeyDeclaration kOps(KeyKind::Operation,
                                  SensorKeys({"Create", "Register", ZEL_SIM_SENSOR_FACTORIES(ZEL_SIM_FACTORY_NAME)}));
        // "Start.sizes" is the list that the second Start reads into channel sizes; "Init.FPS" is
        // read only when the caller left FPS at 0xFFFFFFFF.
        const KeyDeclaration kValues(KeyKind::Value, SensorKeys({"Start.sizes", "Init.FPS"}));

        // A sensor that offers only the base interface (for connection-state calls that pass one).
        class CSimBaseSensor : public CZelSensor
        {
        };

        // Builds the fixed hardware layout that Fill copies over the caller's record. Slot index
        // and channel id differ here: slot 2 holds id 5, and slots 3 and 4 both hold id 3.
        CHwInformation Describe()
        {
            auto channel = [](EChannelType type, uint32_t id, std::vector<unsigned int> sensors,
                              std::vector<std::string> injectors) {
                CHwChannel c(type, id);
                c.SensorsID = std::move(sensors);
                c.InjectorsID = std::move(injectors);
                // Every channel built by this lambda offers the depth and Y image formats.
                c.ControlParams.AvailableImageFormats = {eImageFormatDepth, eImageFormatY};
                return c;
            };
            auto sensor = [](uint32_t id, ESensorModel model, ESensorRole role, std::vector<unsigned int> channels) {
                CSensorParams s(id, 0, model, role, true);
                s.ConnectedChannels = std::move(channels);
                return s;
            };
            auto injector = [](const std::string& name, std::vector<unsigned int> channels) {
                CInjectorParams i;
                i.StreamerName = name;
                i.ConnectedChannels = std::move(channels);
                return i;
            };

            CHwInformation info;
            // Sensors 0 and 1 feed both the depth and stereo channels through StereoInjector, and
            // that injector lists channels 0 and 1 to match.
            info.channels[0] = channel(eChannelTypeDepth, 0, {0, 1}, {"StereoInjector"});
            info.channels[1] = channel(eChannelTypeStereo, 1, {0, 1}, {"StereoInjector"});
            info.channels[2] = channel(eChannelTypeGeneralCamera, 5, {2}, {});
            info.channels[3] = channel(eChannelTypeTracking, 3, {3}, {"TrackingInjector"});
            info.channels[4] = channel(eChannelTypeTracking, 3, {3}, {"TrackingInjector"});
            info.sensors[0] = sensor(0, eSensorModelAR_135_E, eSensorRoleLeft, {0, 1});
            info.sensors[1] = sensor(1, eSensorModelAR_135_E, eSensorRoleRight, {0, 1});
            info.sensors[2] = sensor(2, eSensorModelOV_5675_E, eSensorRoleMono, {2});
            info.sensors[3] = sensor(3, eSensorModelOV_9282_E, eSensorRoleMono, {3, 4});
            info.injectors["StereoInjector"] = injector("StereoInjector", {0, 1});
            info.injectors["TrackingInjector"] = injector("TrackingInjector", {3, 4});
            return info;
        }
    }

    // Channel-based factories journal ["channel", id] and give the stream an origin made of the id
    // and an empty name.
    template <class Stream>
    std::shared_ptr<Stream> CSimSensor::Make(const std::string& op, uint32_t channelId)
    {
        return MakeStream<Stream>(op, {"channel", ZelSim::Arg(channelId)}, {channelId, ""});
    }

    // Name-based factories journal ["name", name] and use 0xFFFFFFFF as the origin's channel.
    template <class Stream>
    std::shared_ptr<Stream> CSimSensor::Make(const std::string& op, const std::string& name)
    {
        return MakeStream<Stream>(op, {"name", name}, {0xFFFFFFFFu, name});
    }

    template <class Stream>
    std::shared_ptr<Stream> CSimSensor::MakeStream(const std::string& op, ZelSim::Args args, const ZelSim::StreamOrigin& origin)
    {
        // The call is recorded before TakeEmpty is checked, so a call scripted to return nothing
        // still appears in the journal.
        ZelSim::Record(op, std::move(args));
        if (ZelSim::TakeEmpty(op))
            return nullptr;
        return ZelSim::MakeStream<Stream>(origin);
    }

    template <typename Act>
    CZelError CSimSensor::Transition(const std::string& op, ZelSim::Args args, ESensorState from, ESensorState to, Act act)
    {
        // The answer and its delay come first, outside the lock. Under mStateMutex a disconnection
        // is reported before a wrong state. For example, Start on a connected but uninitialised
        // sensor returns eStreamWrongStateException only after the delay.
        CZelError error = Answer(op, std::move(args));
        if (Failed(error))
            return error;
        std::lock_guard<std::mutex> lock(mStateMutex);
        if (mConnection == eDisconnected || mConnection == eServiceDisconnected)
            return CZelError(eUSBDisconnectException, "The sensor is disconnected");
        if (mState != from)
            return CZelError(eStreamWrongStateException, op + " is not allowed in the sensor's present state");
        // act runs under the lock before the state changes, so a concurrent GetState never sees
        // the new state while the caller's records are still unfilled.
        act();
        mState = to;
        // Returns the scripted answer itself, so a code that is not a failure passes through to
        // the caller.
        return error;
    }

    template <typename Act>
    CZelError CSimSensor::BringUp(ZelSim::Args args, Act fill)
    {
        // Every Init overload goes through this one step, from Uninitialized to Initialized.
        return Transition("CZelSensorExt::Init", std::move(args), eSensorStateUninitialized, eSensorStateInitialized, fill);
    }

    CSimSensor::~CSimSensor()
    {
        // Removes the test listener. The listener holds only a weak pointer, so events that arrive
        // after destruction are dropped.
        if (mListenToken)
            ZelSim::Unlisten(mListenToken);
    }

    // Needs the object to be owned by a shared_ptr already, otherwise weak_from_this is empty.
    // Create calls this right after make_shared.
    void CSimSensor::ListenForTests()
    {
        std::weak_ptr<CSimSensor> weak = weak_from_this();
        mListenToken = ZelSim::Listen(ZelSim::kConnectionEvent, [weak](const ZelSim::Args& args) {
            if (std::shared_ptr<CSimSensor> self = weak.lock())
                self->RaiseFromTest(args);
        });
    }

    CZelError CSimSensor::Init()
    {
        return BringUp({"()"}, [] {});
    }

    CZelError CSimSensor::Init(CHwInformation& hwInfo, CDeviceParams& deviceParams, CCnnLoadParams& cnnParams)
    {
        // The journal entry is the overload tag followed by the descriptions of the device and CNN
        // parameters.
        return BringUp(ZelSim::Joined(ZelSim::Joined({"(hw,params,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
            Fill(hwInfo, deviceParams);
            Fill(cnnParams);
        });
    }

    CZelError CSimSensor::Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams)
    {
        return BringUp(ZelSim::Joined({"(hw,paramsExt)"}, Describe(deviceParams)), [&] { Fill(hwInfo, deviceParams); });
    }

    CZelError CSimSensor::Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams, CCnnLoadParams& cnnParams)
    {
        return BringUp(ZelSim::Joined(ZelSim::Joined({"(hw,paramsExt,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
            Fill(hwInfo, deviceParams);
            Fill(cnnParams);
        });
    }

    CZelError CSimSensor::Start()
    {
        return Transition("CZelSensorExt::Start", {"()"}, eSensorStateInitialized, eSensorStateStarted, [] {});
    }

    CZelError CSimSensor::Start(std::map<unsigned int, CPoint2D>& channelSizes,
                    std::map<unsigned int, CChannelControlParams>& channelControls)
    {
        // Only the controls are journaled; the sizes map is output, filled in during the
        // transition.
        ZelSim::Args args{"(sizes,controls)"};
        for (const auto& [key, control] : channelControls)
            args.push_back(Describe(key, control));
        return Transition("CZelSensorExt::Start", std::move(args), eSensorStateInitialized, eSensorStateStarted, [&] {
            // The list is read as triples of channel, width and height. The default gives channel
            // 1 → 1280×800 and channel 3 → 640×480. An incomplete trailing triple is ignored, and
            // entries already in the map for other channels stay.
            std::vector<double> sizes = ZelSim::GetList("CZelSensorExt::Start.sizes", {1, 1280, 800, 3, 640, 480});
            // Sizes are 32-bit patterns; scripted numbers above 2^31 keep their bits.
            auto bits = [](double v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
            for (size_t i = 0; i + 2 < sizes.size(); i += 3)
                channelSizes[static_cast<unsigned int>(sizes[i])] = CPoint2D(bits(sizes[i + 1]), bits(sizes[i + 2]));
        });
    }

    CZelError CSimSensor::Terminate()
    {
        // Terminate and Reset return to Uninitialized from any state, without checking the
        // connection.
        return Leave("CZelSensorExt::Terminate");
    }

    CZelError CSimSensor::Reset()
    {
        return Leave("CZelSensorExt::Reset");
    }

    CZelError CSimSensor::Connect()
    {
        CZelError error = Answer("CZelSensorExt::Connect");
        if (Failed(error))
            return error;
        // With quietWhenUnchanged set, connecting an already connected sensor succeeds without
        // calling the callback.
        return ChangeConnection(eConnected, CZelError(0), "self", true);
    }

    CZelError CSimSensor::Disconnect()
    {
        CZelError error = Answer("CZelSensorExt::Disconnect");
        if (Failed(error))
            return error;
        return ChangeConnection(eDisconnected, CZelError(0), "self", true);
    }

    EConnectionState CSimSensor::GetConnectionState() const
    {
        ZelSim::Record("CZelSensorExt::GetConnectionState");
        // Reads under mStateMutex, so the value never reflects half of a transition.
        std::lock_guard<std::mutex> lock(mStateMutex);
        return mConnection;
    }

    ESensorState CSimSensor::GetState() const
    {
        ZelSim::Record("CZelSensorExt::GetState");
        std::lock_guard<std::mutex> lock(mStateMutex);
        return mState;
    }

    CZelError CSimSensor::Register(ConnectionCallback callback)
    {
        // Journals only whether the callback is set or empty.
        CZelError error = ZelSim::Call("CZelSensorExt::Register", {callback ? "set" : "empty"});
        if (Failed(error))
            return error;
        std::unique_lock<std::mutex> lock(mCallbackMutex);
        mCallback = std::move(callback);
        // On the events thread the running delivery holds a count in mCallsInFlight, so waiting
        // there would never end. Elsewhere, the wait ensures that no delivery of the old callback
        // is still running when Register returns.
        if (!mEvents.OnThread())
        {
            const ZelSim::LiveToken waiting(ZelSim::WaitingRegisters());
            mCallbackIdle.wait(lock, [&] { return mCallsInFlight == 0; });
        }
        return CZelError(0);
    }

    std::shared_ptr<CCnnAppStream> CSimSensor::CreateCnnAppStream(uint32_t channelId, const std::string& name)
    {
        // Journals both arguments under the tag "channel+name", and the origin keeps both.
        return MakeStream<CCnnAppStream>("CZelSensorExt::CreateCnnAppStream",
                                         {"channel+name", ZelSim::Arg(channelId), name}, {channelId, name});
    }

    CZelError CSimSensor::Answer(const std::string& op, ZelSim::Args args)
    {
        // The device takes its time to answer, also when it refuses.
        CZelError error = ZelSim::Call(op, std::move(args));
        // The delay is taken even when the call is scripted to fail.
        ZelSim::TakeTime(op + ".delay_ms");
        return error;
    }

    void CSimSensor::Fill(CHwInformation& hwInfo, CDeviceParams& deviceParams)
    {
        hwInfo = Describe();
        // 0xFFFFFFFF marks FPS as unset; it is replaced by "Init.FPS" (default 30), and any other
        // value is kept.
        if (deviceParams.FPS == 0xFFFFFFFFu)
            deviceParams.FPS = static_cast<uint32_t>(ZelSim::GetInt("CZelSensorExt::Init.FPS", 30));
    }

    void CSimSensor::Fill(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams)
    {
        Fill(hwInfo, static_cast<CDeviceParams&>(deviceParams));
        // The base fill runs first; then an empty calibration directory becomes "factory".
        if (deviceParams.CalibrationDirName.empty())
            deviceParams.CalibrationDirName = "factory";
    }

    void CSimSensor::Fill(CCnnLoadParams& cnnParams)
    {
        // An empty NetworkID becomes "default"; a given one is kept.
        if (cnnParams.NetworkID.empty())
            cnnParams.NetworkID = "default";
    }

    CZelError CSimSensor::Leave(const std::string& op)
    {
        // Only a successful answer resets the state; a failed one leaves it as it was.
        CZelError error = Answer(op);
        if (Failed(error))
            return error;
        std::lock_guard<std::mutex> lock(mStateMutex);
        mState = eSensorStateUninitialized;
        return error;
    }

    CZelError CSimSensor::ChangeConnection(EConnectionState connection, CZelError error, const std::string& handle,
                               bool quietWhenUnchanged)
    {
        {
            std::lock_guard<std::mutex> lock(mStateMutex);
            // Events raised by tests pass false here, so a repeated connection state is still
            // delivered to the callback.
            if (connection == mConnection && quietWhenUnchanged)
                return CZelError(0);
            if (connection == eConnected)
            {
                mConnection = connection;
                // Reconnecting moves a sensor that lost its connection back to Uninitialized, so
                // Init is required again. Disconnecting moves only Initialized or Started to
                // SensorDisconnected.
                if (mState == eSensorStateSensorDisconnected)
                    mState = eSensorStateUninitialized;
            }
            else if (connection == eDisconnected || connection == eServiceDisconnected)
            {
                mConnection = connection;
                if (mState == eSensorStateInitialized || mState == eSensorStateStarted)
                    mState = eSensorStateSensorDisconnected;
            }
        }
        std::shared_ptr<CZelSensor> sensor;
        // "self" passes this sensor, "base" passes a fresh CSimBaseSensor, and any other handle
        // passes a null pointer.
        if (handle == "self")
            sensor = shared_from_this();
        else if (handle == "base")
            sensor = std::make_shared<CSimBaseSensor>();
        // Delivery is queued on mEvents after mStateMutex is released, so the callback can call
        // GetState without blocking.
        mEvents.Run([this, sensor, connection, error] { Deliver(sensor, connection, error); });
        return CZelError(0);
    }

    void CSimSensor::RaiseFromTest(const ZelSim::Args& args)
    {
        // The arguments are [connection, code, message, handle], with defaults 1, 0, no message
        // and "self". The code is parsed with base 0, so "0x10" gives 16. An empty message leaves
        // only the code, and a non-numeric connection makes std::stoi throw.
        auto arg = [&](size_t i, const std::string& fallback) { return i < args.size() ? args[i] : fallback; };
        auto connection = static_cast<EConnectionState>(std::stoi(arg(0, "1")));
        int code = static_cast<int>(std::stoll(arg(1, "0"), nullptr, 0));
        CZelError error = args.size() > 2 && !args[2].empty() ? CZelError(code, args[2]) : CZelError(code);
        ChangeConnection(connection, error, arg(3, "self"), false);
    }

    void CSimSensor::Deliver(std::shared_ptr<CZelSensor> sensor, EConnectionState connection, CZelError error)
    {
        ConnectionCallback callback;
        {
            std::lock_guard<std::mutex> lock(mCallbackMutex);
            // Without a callback nothing is counted and nothing is called.
            if (!mCallback)
                return;
            callback = mCallback;
            // The count lets Register wait for this call. The callback runs outside
            // mCallbackMutex, so it may itself call Register from this thread.
            ++mCallsInFlight;
        }
        try
        {
            callback(std::move(sensor), connection, error);
        }
        catch (...)
        {
            // A failing receiver must not stop the device's thread.
        }
        // Releasing the copy before counting down ensures that, once Register's wait ends, no copy
        // of the old callback remains here.
        callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(mCallbackMutex);
            --mCallsInFlight;
        }
        mCallbackIdle.notify_all();
    }

#define ZEL_SIM_FACTORY(Stream, Factory, ArgumentType)                                                     \
    std::shared_ptr<Stream> CSimSensor::Factory(ArgumentType argument)                                   \
    {                                                                                                    \
        return Make<Stream>("CZelSensorExt::" #Factory, argument);                                       \
    }

    // Expands to one factory method per list entry; the argument type picks the channel or name
    // overload of Make.
    ZEL_SIM_SENSOR_FACTORIES(ZEL_SIM_FACTORY)
#undef ZEL_SIM_FACTORY
}

namespace ZelDev
{
    std::shared_ptr<CZelSensorExt> CZelSensorExt::Create(const std::string& name, const std::string& options)
    {
        ZelSim::Record("CZelSensorExt::Create", {name, options});
        // The reserved empty name or a scripted empty result gives null. The call is journaled in
        // both cases.
        if (name == ZelSim::kEmptySensorName || ZelSim::TakeEmpty("CZelSensorExt::Create"))
            return nullptr;
        auto sensor = std::make_shared<ZelSim::Sensor::CSimSensor>();
        // Must follow make_shared, because ListenForTests needs shared ownership.
        sensor->ListenForTests();
        return sensor;
    }
}
