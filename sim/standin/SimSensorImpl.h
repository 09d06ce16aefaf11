// The stand-in sensor's class (SimSensor.h describes its behaviour). Three sources define its
// members, one per role: SimSensorState.cpp the state machine, the connection, its callback and
// the stream factories; SimSensorParameters.cpp the parameters, queries and recording;
// SimSensorInjection.cpp the inject operations.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "SimCore.h"
#include "SimEventThread.h"
#include "SimSensor.h"
#include "SimStreams.h"
#include "ZelCommon.h"
#include "ZelFrames.h"
#include "ZelHwInformation.h"
#include "ZelSensor.h"

// The sensor's stream factories: X(SDK stream, factory, argument type).
#define ZEL_SIM_SENSOR_FACTORIES(X)                                                                        \
    X(CDepthStream, CreateDepthStream, uint32_t)                                                           \
    X(CImageStream, CreateImageStream, const std::string&)                                                 \
    X(CImageStream, CreateImageStream, uint32_t)                                                           \
    X(CStereoImageStream, CreateStereoStream, uint32_t)                                                    \
    X(CImuStream, CreateImuStream, uint32_t)                                                               \
    X(CSlamStream, CreateSlamStream, uint32_t)                                                             \
    X(CFeaturesTrackingStream, CreateFeaturesTrackingStream, const std::string&)                           \
    X(CPointCloudStream, CreatePointCloudStream, uint32_t)                                                 \
    X(CHistogramStream, CreateHistogramStream, uint32_t)                                                   \
    X(CCnnStream, CreateCnnStream, const std::string&)                                                     \
    X(CInjectionStream, CreateInjectionStream, const std::string&)                                         \
    X(CCnnAppStream, CreateCnnAppStream, const std::string&)

// The sensor's inject paths: X(operation, result frame, what makes the frame of the image).
#define ZEL_SIM_SENSOR_INJECTIONS(X)                                                                       \
    X(InjectStereoImage2DepthStream, CImageFrame, ImageOf)                                                 \
    X(InjectStereoImage2StereoStream, CStereoImageFrame, StereoOf)                                         \
    X(InjectTrackingImage2TrackingStream, CImageFrame, ImageOf)                                            \
    X(InjectTrackingImage2FeaturesTrackingStream, CFeaturesTrackingFrame, FeaturesOf)

// The operation names of the entries, as text.
#define ZEL_SIM_FACTORY_NAME(Stream, Factory, ArgumentType) #Factory,
#define ZEL_SIM_INJECT_NAME(Operation, Result, Make) #Operation,

namespace ZelSim::Sensor
{
    using namespace ZelDev;
    using ZelSim::Failed;

    // The sensor's own thread of the device: it runs one task at a time.
    class CEventQueue
    {
    public:
        CEventQueue() = default;
        CEventQueue(const CEventQueue&) = delete;
        CEventQueue& operator=(const CEventQueue&) = delete;

        ~CEventQueue()
        {
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->stop = true;
            }
            mLoop->wake.notify_all();
            std::lock_guard<std::mutex> lock(mStartMutex);
            mThread.Join();
        }

        bool OnThread() const { return mThread.OnThread(); }

        // Runs the task on the thread and returns when it is done; on the thread itself, at once.
        void Run(std::function<void()> task)
        {
            if (OnThread())
            {
                task();
                return;
            }
            Job job{std::move(task), {}};
            std::future<void> done = job.done.get_future();
            EnsureStarted();
            {
                std::lock_guard<std::mutex> lock(mLoop->mutex);
                mLoop->tasks.push_back(std::move(job));
            }
            mLoop->wake.notify_all();
            done.wait();
        }

    private:
        struct Job
        {
            std::function<void()> task;
            std::promise<void> done;
        };

        // What the thread uses; it outlives the owner when the thread has to finish alone.
        struct Loop
        {
            std::mutex mutex;
            std::condition_variable wake;
            std::deque<Job> tasks;
            bool stop = false;
        };

        void EnsureStarted()
        {
            std::lock_guard<std::mutex> lock(mStartMutex);
            if (mThread.Started())
                return;
            mThread.Start([loop = mLoop] {
                std::unique_lock<std::mutex> lock(loop->mutex);
                for (;;)
                {
                    loop->wake.wait(lock, [&] { return loop->stop || !loop->tasks.empty(); });
                    if (loop->tasks.empty())
                        return;
                    Job job = std::move(loop->tasks.front());
                    loop->tasks.pop_front();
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
        ZelSim::EventThread mThread;
    };

    // The journal's forms of the records the sensor's operations take (SimSensorParameters.cpp).
    ZelSim::Args Describe(const CDeviceParams& params);
    ZelSim::Args Describe(const CDeviceParamsExt& params);
    ZelSim::Args Describe(const CCnnLoadParams& params);
    std::string Describe(unsigned int key, const CChannelControlParams& control);
    ZelSim::Args Describe(const CSensorControlParams& params);
    ZelSim::Args Describe(const CAutoExposureParams& params);
    ZelSim::Args Describe(const CCropParams& params);
    ZelSim::Args Describe(const CChannelDimensions& params);

    // The scripting keys of sensor operations: "CZelSensorExt::<name><suffix>" for each name.
    inline ZelSim::Args SensorKeys(const ZelSim::Args& names, const std::string& suffix = "")
    {
        ZelSim::Args keys;
        for (const std::string& name : names)
            keys.push_back("CZelSensorExt::" + name + suffix);
        return keys;
    }

    // An image handed to an inject operation: the bytes the device reads and how it reads them.
    struct InjectedImage
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t bytesPerPixel = 0;
        const uint8_t* data = nullptr;

        size_t Size() const { return static_cast<size_t>(width) * height * bytesPerPixel; }

        // The sum of (k + 1) * byte k over the bytes read, modulo 2^64.
        uint64_t Checksum() const
        {
            uint64_t sum = 0;
            const size_t size = Size();
            for (size_t k = 0; k < size; ++k)
                sum += (static_cast<uint64_t>(k) + 1) * data[k];
            return sum;
        }
    };

    class CSimSensor : public CZelSensorExt, public std::enable_shared_from_this<CSimSensor>
    {
    public:
        CSimSensor() = default;
        ~CSimSensor() override;
        void ListenForTests();

        // Lifecycle.

        CZelError Init() override;
        CZelError Init(CHwInformation& hwInfo, CDeviceParams& deviceParams, CCnnLoadParams& cnnParams) override;
        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams) override;
        CZelError Init(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams, CCnnLoadParams& cnnParams) override;
        CZelError Start() override;
        CZelError Start(std::map<unsigned int, CPoint2D>& channelSizes,
                        std::map<unsigned int, CChannelControlParams>& channelControls) override;
        CZelError Terminate() override;
        CZelError Reset() override;
        CZelError Connect() override;
        CZelError Disconnect() override;
        EConnectionState GetConnectionState() const override;
        ESensorState GetState() const override;
        CZelError Register(ConnectionCallback callback) override;

        // Parameters, queries and recording.

        CZelError GetSensorTemperature(ESensorTemperatureType type, float& temperature) override;
        CZelError GetVersion(std::map<CEntityVersion::EEntitiesID, CEntityVersion>& versions) override;
        CZelError GetSensorsControlParams(std::map<unsigned short, CSensorControlParams>& params) override;
        CZelError GetSensorControlParams(CSensorControlParams& params, uint16_t sensorId) override;
        CZelError SetSensorControlParams(const CSensorControlParams& params, uint16_t sensorId) override;
        CZelError GetAutoExposureParams(CAutoExposureParams& params, uint16_t sensorId, EProjectors projector) override;
        CZelError SetAutoExposureParams(const CAutoExposureParams& params, uint16_t sensorId, EProjectors projector) override;
        CZelError LoadRegistersConfigurationFile(std::string fileName) override;
        CZelError GetCalibrationData(CCalibrationData& data, uint32_t first, int32_t second) override;
        CZelError SetProjectorLevel(EProjectorLevel level, EProjectors projector) override;
        CZelError GetProjectorLevel(EProjectorLevel& level, EProjectors projector) override;
        CZelError Record(const std::string& path, const std::string& options, uint64_t count) override;
        CZelError Snapshot(const std::string& path, const std::string& options, uint64_t count) override;
        CZelError LoadCnnNetworks(const CCnnLoadParams& params) override;
        CZelError ReleaseCnnNetworks() override;
        CZelError GetDeviceTime(uint64_t& time) override;
        CZelError SetChannelCropping(uint32_t channel, const CCropParams& params) override;
        CZelError SetChannelDimensions(uint32_t channel, const CChannelDimensions& dimensions) override;
        CZelError SetSensorHistogramsROI(const std::vector<CROIParams>& regions, uint16_t sensorId) override;
        CZelError GetAlternateProjectorMode(bool& enable, uint32_t& framesPattern, uint32_t& framesFlood) override;
        CZelError SetAlternateProjectorMode(bool enable, uint32_t framesPattern, uint32_t framesFlood) override;
        CZelError CalibrateImu(const std::string& first, const std::string& second) override;

        // Injection: the file form and the byte form of each path (SimSensorInjection.cpp).
#define ZEL_SIM_DECLARE_INJECT(Operation, Result, Make)                                                    \
    CZelError Operation(const std::string& fileName, std::shared_ptr<const Result>& result) override;     \
    CZelError Operation(uint32_t width, uint32_t height, uint32_t bytesPerPixel, unsigned char* data,     \
                        std::shared_ptr<const Result>& result) override;
        ZEL_SIM_SENSOR_INJECTIONS(ZEL_SIM_DECLARE_INJECT)
#undef ZEL_SIM_DECLARE_INJECT

        CZelError StartNode(const std::string& node) override;
        CZelError StopNode(const std::string& node) override;
        CZelError SetInjectResolution(const std::string& name, const CPoint2D& resolution) override;

        // Stream factories: a channel form or a name form each (SimSensorState.cpp).
#define ZEL_SIM_DECLARE_FACTORY(Stream, Factory, ArgumentType) \
    std::shared_ptr<Stream> Factory(ArgumentType argument) override;
        ZEL_SIM_SENSOR_FACTORIES(ZEL_SIM_DECLARE_FACTORY)
#undef ZEL_SIM_DECLARE_FACTORY

        std::shared_ptr<CCnnAppStream> CreateCnnAppStream(uint32_t channelId, const std::string& name) override;

    private:
        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, uint32_t channelId);
        template <class Stream>
        std::shared_ptr<Stream> Make(const std::string& op, const std::string& name);
        template <class Stream>
        std::shared_ptr<Stream> MakeStream(const std::string& op, ZelSim::Args args, const ZelSim::StreamOrigin& origin);
        template <class Result>
        using MakeResult = std::shared_ptr<const Result> (*)(const InjectedImage&, uint32_t);

        // The image is read twice: for the journal as the call comes in, and for the frame once the
        // device has taken its time.
        template <class Result>
        CZelError InjectBytes(const std::string& op, const InjectedImage& image, std::shared_ptr<const Result>& result,
                              MakeResult<Result> make);
        template <class Result>
        CZelError InjectFile(const std::string& op, const std::string& fileName, std::shared_ptr<const Result>& result,
                             MakeResult<Result> make);

        // The frame the path makes of the image, unless the call failed or gives no frame.
        template <class Result>
        CZelError Processed(const std::string& op, const CZelError& error, const InjectedImage& image,
                            std::shared_ptr<const Result>& result, MakeResult<Result> make);

        // The journal entry, the scripted result and the device's answer time of an operation.
        CZelError Answer(const std::string& op, ZelSim::Args args = {});

        // An operation that writes its answer (`act`, under the parameters' lock) once it succeeded.
        template <typename Act>
        CZelError Answered(const std::string& op, ZelSim::Args args, Act act);

        // As Answered, for the sensors of the hardware description only.
        template <typename Act>
        CZelError ForSensor(const std::string& op, ZelSim::Args args, uint16_t sensorId, Act act);

        // Under mParamsMutex.
        CSensorControlParams Control(uint16_t sensorId) const;
        static CAutoExposureParams DefaultAutoExposure(uint16_t sensorId);

        // One step of the state machine: from `from` to `to`, acting only when the step is taken.
        template <typename Act>
        CZelError Transition(const std::string& op, ZelSim::Args args, ESensorState from, ESensorState to, Act act);
        template <typename Act>
        CZelError BringUp(ZelSim::Args args, Act fill);
        void Fill(CHwInformation& hwInfo, CDeviceParams& deviceParams);
        void Fill(CHwInformation& hwInfo, CDeviceParamsExt& deviceParams);
        static void Fill(CCnnLoadParams& cnnParams);
        CZelError Leave(const std::string& op);

        // Applies a connection change and reports it, passing the sensor handle of the kind given
        // ("self", "empty" or "base"). A sensor asked for the connection it has changes nothing.
        CZelError ChangeConnection(EConnectionState connection, CZelError error, const std::string& handle,
                                   bool quietWhenUnchanged);
        void RaiseFromTest(const ZelSim::Args& args);

        // On the event thread: one call of the registered function, if there is one.
        void Deliver(std::shared_ptr<CZelSensor> sensor, EConnectionState connection, CZelError error);
        ZelSim::LiveToken mLive{"sensor"};
        int mListenToken = 0;
        mutable std::mutex mStateMutex;
        ESensorState mState = eSensorStateUninitialized;
        EConnectionState mConnection = eUnknownConnection;

        // What the parameter operations set and report back.
        std::mutex mParamsMutex;
        std::map<uint16_t, CSensorControlParams> mControls;
        std::map<std::pair<uint16_t, EProjectors>, CAutoExposureParams> mAutoExposure;
        std::map<EProjectors, EProjectorLevel> mProjectorLevels;
        std::atomic<uint32_t> mInjections{0};
        bool mAlternateEnable = false;
        uint32_t mAlternatePattern = 1;
        uint32_t mAlternateFlood = 1;
        std::mutex mCallbackMutex;
        std::condition_variable mCallbackIdle;
        ConnectionCallback mCallback;
        int mCallsInFlight = 0;

        // Last member: it is stopped first, while everything its tasks use still exists.
        CEventQueue mEvents;
    };
}
