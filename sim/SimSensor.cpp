// The stand-in sensor (SimSensor.h describes its behaviour, its operation names and events).
#include "SimSensor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "SimCore.h"
#include "SimStreams.h"
#include "ZelHwInformation.h"
#include "ZelSensor.h"

namespace
{
    using namespace ZelDev;

    // Any nonzero code counts as a failure. CZelError(0) is the success value that every method
    // here returns.
    bool Failed(const CZelError& error) { return static_cast<int>(error) != 0; }

    // A thread of the device that runs one task at a time for the sensor that owns it.
    class CEventThread
    {
    public:
        CEventThread() = default;
        // Copying is deleted because the object owns the std::thread, and the running thread
        // shares the Loop.
        CEventThread(const CEventThread&) = delete;
        CEventThread& operator=(const CEventThread&) = delete;

        // Setting stop under the loop mutex keeps the worker from missing it between its predicate
        // check and its wait. Tasks already queued still run before the worker returns.
        ~CEventThread()
        {
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->stop = true;
            }
            mLoop->wake.notify_all();
            // Holding the start mutex keeps EnsureStarted from creating a thread while this
            // decides between join and detach.
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (!mThread.joinable())
                return;
            // The last share of the owner may go on this very thread (a task held it).
            if (mThread.get_id() == std::this_thread::get_id())
                mThread.detach();
            else
                mThread.join();
        }

        // Until the worker starts, threadId holds a default id that matches no running thread, so
        // every caller counts as off-thread.
        bool OnThread() const { return mLoop->threadId.load() == std::this_thread::get_id(); }

        // Runs the task on the thread and returns when it is done; on the thread itself, at once.
        void Run(std::function<void()> task)
        {
            // A task that calls Run again (a callback reaching back into the sensor) runs inline.
            // Queueing it would wait on a future that only this thread could fulfil.
            if (OnThread())
            {
                task();
                return;
            }
            // The future is taken before the job moves into the queue, because the worker may pop
            // and complete the job at once.
            Job job{std::move(task), {}};
            std::future<void> done = job.done.get_future();
            // The thread is started lazily, on the first call from another thread.
            EnsureStarted();
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->tasks.push_back(std::move(job));
            }
            mLoop->wake.notify_all();
            // Blocks the caller until the worker has run the task and released its function.
            done.wait();
        }

    private:
        // One queued task, plus the promise that wakes the caller waiting in Run.
        struct Job
        {
            std::function<void()> task;
            std::promise<void> done;
        };

        // What the thread uses; it outlives the owner when the thread has to detach itself.
        struct Loop
        {
            std::mutex mutex;
            std::condition_variable wake;
            std::deque<Job> tasks;
            // Set only by the destructor.
            bool stop = false;
            // Written by the worker as its first step. OnThread reads it without the mutex.
            std::atomic<std::thread::id> threadId{};
        };

        void EnsureStarted()
        {
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (mThread.joinable())
                return;
            // The lambda captures the shared Loop rather than this, so a detached worker keeps its
            // queue and mutex after the CEventThread is gone.
            mThread = std::thread([loop = mLoop] {
                loop->threadId = std::this_thread::get_id();
                std::unique_lock<std::mutex> lock(loop->mutex);
                for (;;)
                {
                    loop->wake.wait(lock, [&] { return loop->stop || !loop->tasks.empty(); });
                    // The queue is empty here only when stop is set, so stopping lets every queued
                    // task finish first.
                    if (loop->tasks.empty())
                        return;
                    Job job = std::move(loop->tasks.front());
                    loop->tasks.pop_front();
                    // The mutex is released while the task runs, so other threads can queue work
                    // and the destructor can set stop.
                    lock.unlock();
                    job.task();
                    // Released before the caller resumes: whatever the task holds (a share of the
                    // sensor) never outlives the caller's own hold on it here.
                    job.task = nullptr;
                    job.done.set_value();
                    lock.lock();
                }
            });
        }

        std::shared_ptr<Loop> mLoop = std::make_shared<Loop>();
        std::mutex mStartMutex;
        std::thread mThread;
    };

    // A sensor that offers only the base interface (for connection-state calls that pass one).
    class CSimBaseSensor : public CZelSensor
    {
    };

    // Builds the fixed hardware description that every Init with a hardware argument returns: five
    // channel entries, four sensors and two injectors. Sensors 0 and 1 (left and right) both feed
    // entries 0 and 1, and sensor 3 feeds entries 3 and 4.
    CHwInformation Describe()
    {
        auto channel = [](EChannelType type, uint32_t id, std::vector<unsigned int> sensors,
                          std::vector<std::string> injectors) {
            CHwChannel c(type, id);
            c.SensorsID = std::move(sensors);
            c.InjectorsID = std::move(injectors);
            // Each channel offers only the depth and Y image formats.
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

    // Journal arguments as "name=value" strings, with the values formatted by ZelSim::Arg.
    ZelSim::Args Describe(const CDeviceParams& params)
    {
        return {"SensorRes=" + ZelSim::Arg(params.SensorRes), "FPS=" + ZelSim::Arg(params.FPS)};
    }

    ZelSim::Args Describe(const CDeviceParamsExt& params)
    {
        // Starts from the base fields, then appends the two fields that only the extended
        // parameters have.
        ZelSim::Args args = Describe(static_cast<const CDeviceParams&>(params));
        args.push_back("InjectionType=" + ZelSim::Arg(params.InjectionType));
        args.push_back("CalibrationDirName=" + params.CalibrationDirName);
        return args;
    }

    ZelSim::Args Describe(const CCnnLoadParams& params)
    {
        return {"NetworkID=" + params.NetworkID, "DdrWorkspaceSize=" + ZelSim::Arg(params.DdrWorkspaceSize)};
    }

    // One journal string per channel: the channel key first, then its control fields separated by
    // commas.
    std::string Describe(unsigned int key, const CChannelControlParams& control)
    {
        return ZelSim::Arg(key) + ":SensorRes=" + ZelSim::Arg(control.SensorRes) + ",FPS=" + ZelSim::Arg(control.FPS) +
               ",InterleaveMode=" + ZelSim::Arg(control.InterleaveMode);
    }

    // first is taken by value and returned with second appended, so nested Join calls build one
    // list from left to right.
    ZelSim::Args Join(ZelSim::Args first, const ZelSim::Args& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    // Must be owned by a std::shared_ptr before ListenForTests runs or a "self" event is raised,
    // since they use weak_from_this and shared_from_this. Create builds it with make_shared.
    class CSimSensor : public CZelSensorExt, public std::enable_shared_from_this<CSimSensor>
    {
    public:
        CSimSensor() = default;

        // A token of 0 means ListenForTests never registered a listener.
        ~CSimSensor() override
        {
            if (mListenToken)
                ZelSim::Unlisten(mListenToken);
        }

        // Captures a weak pointer so the listener does not keep the sensor alive. An event that
        // arrives after the last owner is gone does nothing.
        void ListenForTests()
        {
            std::weak_ptr<CSimSensor> weak = weak_from_this();
            mListenToken = ZelSim::Listen(ZelSim::kConnectionEvent, [weak](const ZelSim::Args& args) {
                if (std::shared_ptr<CSimSensor> self = weak.lock())
                    self->RaiseFromTest(args);
            });
        }

        // Lifecycle.

        CZelError Init() override { return BringUp({"()"}, [] {}); }

        // The journal gets the parameters as the caller passed them; the defaults that Fill writes
        // back appear only in the caller's structures. Fill runs only when the Init step is taken,
        // under the state mutex.
        CZelError Init(CHwInformation& hwInfo, CDeviceParams& deviceParams, CCnnLoadParams& cnnParams) override
        {
            return BringUp(Join(Join({"(hw,params,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
                Fill(hwInfo, deviceParams);
                Fill(cnnParams);
            });
        }

        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams) override
        {
            return BringUp(Join({"(hw,paramsExt)"}, Describe(deviceParams)), [&] { Fill(hwInfo, deviceParams); });
        }

        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams, CCnnLoadParams& cnnParams) override
        {
            return BringUp(Join(Join({"(hw,paramsExt,cnn)"}, Describe(deviceParams)), Describe(cnnParams)), [&] {
                Fill(hwInfo, deviceParams);
                Fill(cnnParams);
            });
        }

        // Allowed only after a successful Init; moves the state from initialized to started.
        CZelError Start() override { return Transition("CZelSensorExt::Start", {"()"}, eSensorStateInitialized, eSensorStateStarted, [] {}); }

        CZelError Start(std::map<unsigned int, CPoint2D>& channelSizes,
                        std::map<unsigned int, CChannelControlParams>& channelControls) override
        {
            ZelSim::Args args{"(sizes,controls)"};
            for (const auto& [key, control] : channelControls)
                args.push_back(Describe(key, control));
            return Transition("CZelSensorExt::Start", std::move(args), eSensorStateInitialized, eSensorStateStarted, [&] {
                // The scripted list is read as triples of channel key, width and height. With the
                // defaults, key 1 gets 1280 x 800 and key 3 gets 640 x 480. One or two trailing
                // numbers are ignored because of the i + 2 < size test.
                std::vector<double> sizes = ZelSim::GetList("CZelSensorExt::Start.sizes", {1, 1280, 800, 3, 640, 480});
                // Sizes are 32-bit patterns; scripted numbers above 2^31 keep their bits.
                auto bits = [](double v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
                for (size_t i = 0; i + 2 < sizes.size(); i += 3)
                    channelSizes[static_cast<unsigned int>(sizes[i])] = CPoint2D(bits(sizes[i + 1]), bits(sizes[i + 2]));
            });
        }

        // Both return the sensor to uninitialized from any state (see Leave).
        CZelError Terminate() override { return Leave("CZelSensorExt::Terminate"); }
        CZelError Reset() override { return Leave("CZelSensorExt::Reset"); }

        // A scripted failure returns before any state changes. Connect while already connected is
        // quiet: no callback runs.
        CZelError Connect() override
        {
            CZelError error = Answer("CZelSensorExt::Connect");
            if (Failed(error))
                return error;
            // Returns only after the registered function has run on the event thread, or at once,
            // inline, when called from that thread.
            return ChangeConnection(eConnected, CZelError(0), "self", true);
        }

        CZelError Disconnect() override
        {
            CZelError error = Answer("CZelSensorExt::Disconnect");
            if (Failed(error))
                return error;
            return ChangeConnection(eDisconnected, CZelError(0), "self", true);
        }

        EConnectionState GetConnectionState() const override
        {
            ZelSim::Record("CZelSensorExt::GetConnectionState");
            std::lock_guard<std::mutex> lock(mStateMutex);
            return mConnection;
        }

        ESensorState GetState() const override
        {
            ZelSim::Record("CZelSensorExt::GetState");
            std::lock_guard<std::mutex> lock(mStateMutex);
            return mState;
        }

        // The call is journalled only as "set" or "empty". A scripted failure leaves the old
        // function in place.
        CZelError Register(ConnectionCallback callback) override
        {
            CZelError error = ZelSim::Call("CZelSensorExt::Register", {callback ? "set" : "empty"});
            if (Failed(error))
                return error;
            std::unique_lock<std::mutex> lock(mCallbackMutex);
            mCallback = std::move(callback);
            // Waits until no delivery that started with the old function is still running, so once
            // this returns the old function is not called again. On the event thread itself it
            // does not wait, because that thread's own call is counted.
            if (!mEvents.OnThread())
                mCallbackIdle.wait(lock, [&] { return mCallsInFlight == 0; });
            return CZelError(0);
        }

        // Stream factories: a channel form or a name form each.
#define ZEL_SIM_FACTORY(Stream, Factory, ArgumentType)                                                     \
    std::shared_ptr<Stream> Factory(ArgumentType argument) override                                      \
    {                                                                                                    \
        return Make<Stream>("CZelSensorExt::" #Factory, argument);                                       \
    }

        // Each line overrides one factory, and the argument type picks the Make overload: a
        // channel number or a name.
        ZEL_SIM_FACTORY(CDepthStream, CreateDepthStream, uint32_t)
        ZEL_SIM_FACTORY(CImageStream, CreateImageStream, const std::string&)
        ZEL_SIM_FACTORY(CImageStream, CreateImageStream, uint32_t)
        ZEL_SIM_FACTORY(CStereoImageStream, CreateStereoStream, uint32_t)
        ZEL_SIM_FACTORY(CImuStream, CreateImuStream, uint32_t)
        ZEL_SIM_FACTORY(CSlamStream, CreateSlamStream, uint32_t)
        ZEL_SIM_FACTORY(CFeaturesTrackingStream, CreateFeaturesTrackingStream, const std::string&)
        ZEL_SIM_FACTORY(CPointCloudStream, CreatePointCloudStream, uint32_t)
        ZEL_SIM_FACTORY(CHistogramStream, CreateHistogramStream, uint32_t)
        ZEL_SIM_FACTORY(CCnnStream, CreateCnnStream, const std::string&)
        ZEL_SIM_FACTORY(CInjectionStream, CreateInjectionStream, const std::string&)
        ZEL_SIM_FACTORY(CCnnAppStream, CreateCnnAppStream, const std::string&)
#undef ZEL_SIM_FACTORY

        std::shared_ptr<CCnnAppStream> CreateCnnAppStream(uint32_t channelId, const std::string& name) override
        {
            // The only factory that passes both a channel and a name to the stream's origin.
            return MakeStream<CCnnAppStream>("CZelSensorExt::CreateCnnAppStream",
                                             {"channel+name", ZelSim::Arg(channelId), name}, {channelId, name});
        }

    private:
        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, uint32_t channelId)
        {
            return MakeStream<Stream>(op, {"channel", ZelSim::Arg(channelId)}, {channelId, ""});
        }

        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, const std::string& name)
        {
            // The name form gives the origin 0xFFFFFFFFu as its channel, together with the name.
            return MakeStream<Stream>(op, {"name", name}, {0xFFFFFFFFu, name});
        }

        template <class Stream>
        std::shared_ptr<Stream> MakeStream(const std::string& op, ZelSim::Args args, const ZelSim::StreamOrigin& origin)
        {
            ZelSim::Record(op, std::move(args));
            // When TakeEmpty(op) answers true, the factory returns null after journalling, without
            // building a stream.
            if (ZelSim::TakeEmpty(op))
                return nullptr;
            return ZelSim::MakeStream<Stream>(origin);
        }

        // The journal entry, the scripted result and the device's answer time of an operation.
        CZelError Answer(const std::string& op, ZelSim::Args args = {})
        {
            CZelError error = ZelSim::Call(op, std::move(args));
            if (Failed(error))
                return error;
            // The delay comes from the script key op + ".delay_ms"; for example,
            // "CZelSensorExt::Connect.delay_ms" set to 50 makes Connect sleep 50 ms. It applies
            // only on success and runs before callers take a lock, so GetState is not held up by
            // it.
            long long delay = ZelSim::GetInt(op + ".delay_ms", 0);
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            return error;
        }

        // One step of the state machine: from `from` to `to`, acting only when the step is taken.
        template <typename Act>
        CZelError Transition(const std::string& op, ZelSim::Args args, ESensorState from, ESensorState to, Act act)
        {
            // A scripted failure is returned first; only a scripted success is checked against the
            // connection and the state.
            CZelError error = Answer(op, std::move(args));
            if (Failed(error))
                return error;
            std::lock_guard<std::mutex> lock(mStateMutex);
            // The connection is checked before the state, so a disconnected sensor reports a USB
            // error even where its state would fit. The initial unknown connection does not block.
            if (mConnection == eDisconnected || mConnection == eServiceDisconnected)
                return CZelError(eUSBDisconnectException, "The sensor is disconnected");
            // For example, Start right after Create finds uninitialized rather than initialized,
            // so it fails and the sizes stay untouched.
            if (mState != from)
                return CZelError(eStreamWrongStateException, op + " is not allowed in the sensor's present state");
            // act runs under the state mutex before the state changes, so it must not call
            // anything that locks mStateMutex.
            act();
            mState = to;
            return error;
        }

        template <typename Fill>
        CZelError BringUp(ZelSim::Args args, Fill fill)
        {
            return Transition("CZelSensorExt::Init", std::move(args), eSensorStateUninitialized, eSensorStateInitialized, fill);
        }

        void Fill(CHwInformation& hwInfo, CDeviceParams& deviceParams)
        {
            hwInfo = Describe();
            // An FPS of 0xFFFFFFFFu in the caller's parameters is replaced by the script's
            // "CZelSensorExt::Init.FPS", 30 by default. Any other FPS is kept.
            if (deviceParams.FPS == 0xFFFFFFFFu)
                deviceParams.FPS = static_cast<uint32_t>(ZelSim::GetInt("CZelSensorExt::Init.FPS", 30));
        }

        void Fill(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams)
        {
            Fill(hwInfo, static_cast<CDeviceParams&>(deviceParams));
            // An empty calibration directory name becomes "factory".
            if (deviceParams.CalibrationDirName.empty())
                deviceParams.CalibrationDirName = "factory";
        }

        static void Fill(CCnnLoadParams& cnnParams)
        {
            // An empty network id becomes "default".
            if (cnnParams.NetworkID.empty())
                cnnParams.NetworkID = "default";
        }

        // Unlike Transition, checks neither the connection nor the state, so a disconnected or
        // started sensor also ends uninitialized.
        CZelError Leave(const std::string& op)
        {
            CZelError error = Answer(op);
            if (Failed(error))
                return error;
            std::lock_guard<std::mutex> lock(mStateMutex);
            mState = eSensorStateUninitialized;
            return error;
        }

        // Applies a connection change and reports it, passing the sensor handle of the kind given
        // ("self", "empty" or "base"). A sensor asked for the connection it has changes nothing.
        CZelError ChangeConnection(EConnectionState connection, CZelError error, const std::string& handle,
                                   bool quietWhenUnchanged)
        {
            {
                std::lock_guard<std::mutex> lock(mStateMutex);
                // Test events pass false, so a repeated event is still delivered.
                if (connection == mConnection && quietWhenUnchanged)
                    return CZelError(0);
                if (connection == eConnected)
                {
                    mConnection = connection;
                    // A reconnect moves sensor-disconnected back to uninitialized, so the caller
                    // must Init again. Other states stay as they are.
                    if (mState == eSensorStateSensorDisconnected)
                        mState = eSensorStateUninitialized;
                }
                else if (connection == eDisconnected || connection == eServiceDisconnected)
                {
                    mConnection = connection;
                    // Losing the connection moves initialized or started to sensor-disconnected;
                    // uninitialized stays. Any other connection value changes neither field but is
                    // still delivered.
                    if (mState == eSensorStateInitialized || mState == eSensorStateStarted)
                        mState = eSensorStateSensorDisconnected;
                }
            }
            // Any handle kind other than "self" and "base", such as "empty", leaves this pointer
            // null.
            std::shared_ptr<CZelSensor> sensor;
            if (handle == "self")
                sensor = shared_from_this();
            else if (handle == "base")
                sensor = std::make_shared<CSimBaseSensor>();
            // The state mutex is already released, so a callback may call GetState or
            // GetConnectionState. Run blocks until delivery ends, and success is returned
            // afterwards.
            mEvents.Run([this, sensor, connection, error] { Deliver(sensor, connection, error); });
            return CZelError(0);
        }

        void RaiseFromTest(const ZelSim::Args& args)
        {
            auto arg = [&](size_t i, const std::string& fallback) { return i < args.size() ? args[i] : fallback; };
            // Argument 0 is the connection as an integer (default 1). Argument 1 is the code,
            // parsed with base 0, so "0x10" gives 16. A nonempty argument 2 becomes the message,
            // and argument 3 is the handle kind, "self" by default.
            auto connection = static_cast<EConnectionState>(std::stoi(arg(0, "1")));
            int code = static_cast<int>(std::stoll(arg(1, "0"), nullptr, 0));
            CZelError error = args.size() > 2 && !args[2].empty() ? CZelError(code, args[2]) : CZelError(code);
            ChangeConnection(connection, error, arg(3, "self"), false);
        }

        // On the event thread: one call of the registered function, if there is one.
        void Deliver(std::shared_ptr<CZelSensor> sensor, EConnectionState connection, CZelError error)
        {
            // The function is copied under the lock so Register can replace it while this call
            // runs. The counter lets Register wait for the call to end.
            ConnectionCallback callback;
            {
                std::lock_guard<std::mutex> lock(mCallbackMutex);
                if (!mCallback)
                    return;
                callback = mCallback;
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
            // The copy is dropped before the counter falls, so once Register sees zero, no copy of
            // the old function is held here.
            callback = nullptr;
            {
                std::lock_guard<std::mutex> lock(mCallbackMutex);
                --mCallsInFlight;
            }
            mCallbackIdle.notify_all();
        }

        ZelSim::LiveToken mLive{"sensor"};
        // 0 until ListenForTests stores a token.
        int mListenToken = 0;

        // Mutable so the const getters can lock it.
        mutable std::mutex mStateMutex;
        ESensorState mState = eSensorStateUninitialized;
        EConnectionState mConnection = eUnknownConnection;

        std::mutex mCallbackMutex;
        std::condition_variable mCallbackIdle;
        ConnectionCallback mCallback;
        // Counts Deliver calls between copying the function and dropping it; guarded by
        // mCallbackMutex.
        int mCallsInFlight = 0;

        // Last member: it is stopped first, while everything its tasks use still exists.
        CEventThread mEvents;
    };
}

namespace ZelDev
{
    // Journals every call, including those that return null. The result is null for the reserved
    // empty name or a scripted empty. Otherwise the sensor is built with make_shared before
    // ListenForTests, which needs an owning shared_ptr.
    std::shared_ptr<CZelSensorExt> CZelSensorExt::Create(const std::string& name, const std::string& options)
    {
        ZelSim::Record("CZelSensorExt::Create", {name, options});
        if (name == ZelSim::kEmptySensorName || ZelSim::TakeEmpty("CZelSensorExt::Create"))
            return nullptr;
        auto sensor = std::make_shared<CSimSensor>();
        sensor->ListenForTests();
        return sensor;
    }
}
