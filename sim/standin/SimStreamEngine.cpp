// The stand-in's streams: one engine (state, delivery thread, latest frame) shared by every kind,
// and per kind the SDK interface's operations on top of it. SimStreams.h describes the
// behaviour, the settings and the operation names.
#include "SimStreams.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "SimCore.h"
#include "SimFeaturesTracking.h"
#include "SimFrames.h"

namespace ZelSim
{
    namespace
    {
        using ZelDev::CZelError;

        constexpr int kEventWaitTimeout = 0x050003E8;
        constexpr int kStreamWrongState = 0x050003E9;
        constexpr uint32_t kDefaultTimeoutMs = 2000;
        constexpr uint32_t kRightSeedOffset = 1000000;

        bool Failed(const CZelError& e) { return static_cast<int>(e) != 0; }
        CZelError WrongState() { return CZelError(kStreamWrongState, "The stream is not started"); }

        // The SDK class name of each kind (the prefix of its operation names) and the image
        // format its frames default to.
        template <class Stream>
        struct Kind;

#define ZEL_SIM_KIND(StreamClass, DefaultFormat)                                                           \
    template <>                                                                                            \
    struct Kind<ZelDev::StreamClass>                                                                       \
    {                                                                                                      \
        static constexpr const char* kName = #StreamClass;                                                 \
        static constexpr int kFormat = DefaultFormat;                                                      \
    };
        ZEL_SIM_KIND(CDepthStream, 1)
        ZEL_SIM_KIND(CImageStream, 101)
        ZEL_SIM_KIND(CStereoImageStream, 101)
        ZEL_SIM_KIND(CImuStream, 0)
        ZEL_SIM_KIND(CFeaturesTrackingStream, 0)
        ZEL_SIM_KIND(CSlamStream, 0)
        ZEL_SIM_KIND(CHistogramStream, 0)
        ZEL_SIM_KIND(CPointCloudStream, 0)
        ZEL_SIM_KIND(CCnnAppStream, 0)
        ZEL_SIM_KIND(CCnnStream, 0)
        ZEL_SIM_KIND(CInjectionStream, 0)
#undef ZEL_SIM_KIND

        // What a stream reads from the scripted values when it starts.
        struct Settings
        {
            uint32_t width = 640;
            uint32_t height = 480;
            int format = 0;
            double fps = 30;
            bool flood = false;
            FrameMeta meta;

            static Settings Read(int defaultFormat)
            {
                Settings s;
                s.width = static_cast<uint32_t>(GetInt("frame.width", 640));
                s.height = static_cast<uint32_t>(GetInt("frame.height", 480));
                s.format = static_cast<int>(GetInt("frame.format", defaultFormat));
                s.fps = GetDouble("stream.fps", 30);
                s.flood = GetInt("stream.flood", 0) != 0;
                s.meta = FrameMeta::Read();
                return s;
            }

            ImageSpec Image(uint32_t seed, uint32_t index) const
            {
                return ImageSpec::Pattern(width, height, format, seed, index);
            }
        };

        // Frame n of a kind.
        template <class F>
        std::shared_ptr<const ZelDev::CBaseFrame> MakeFrame(uint32_t index, const Settings& s)
        {
            auto frame = MakeContentFrame<F>(index, s.width, s.height);
            s.meta.Apply(*frame, index);
            return frame;
        }

        template <>
        std::shared_ptr<const ZelDev::CBaseFrame> MakeFrame<ZelDev::CImageFrame>(uint32_t index, const Settings& s)
        {
            auto frame = std::make_shared<SimImage>(s.Image(index, index), true);
            s.meta.Apply(*frame, index);
            return frame;
        }

        template <>
        std::shared_ptr<const ZelDev::CBaseFrame> MakeFrame<ZelDev::CStereoImageFrame>(uint32_t index,
                                                                                       const Settings& s)
        {
            const ImageSpec left = s.Image(index, index);
            const ImageSpec right = s.Image(index + kRightSeedOffset, index);
            const std::string halves = GetString("stereo.halves", "both");
            const bool withLeft = halves == "both" || halves == "left";
            const bool withRight = halves == "both" || halves == "right";
            auto frame = std::make_shared<SimStereoFrame>(withLeft ? &left : nullptr, withRight ? &right : nullptr);
            s.meta.Apply(*frame, index);
            for (ZelDev::CImageFrame* half : {frame->GetLeftFrame(), frame->GetRightFrame()})
                if (half)
                    s.meta.Apply(*half, index);
            return frame;
        }

        // State, delivery thread and latest frame of one stream. The delivery thread holds a
        // share of the engine, so a stream destroyed on its own delivery thread (its last share
        // dropped by a callback) leaves the thread to finish on its own.
        class Engine : public std::enable_shared_from_this<Engine>
        {
        public:
            using Produce = std::shared_ptr<const ZelDev::CBaseFrame> (*)(uint32_t, const Settings&);
            using Deliver = std::function<void(const std::shared_ptr<const ZelDev::CBaseFrame>&)>;

            Engine(int defaultFormat, Produce produce) : mDefaultFormat(defaultFormat), mProduce(produce) {}

            void SetDeliver(Deliver deliver) { mDeliver = std::move(deliver); }

            ZelDev::EStreamState State()
            {
                std::lock_guard<std::mutex> lock(mMutex);
                return mState;
            }

            void Init()
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mState == ZelDev::eUninitialized)
                    mState = ZelDev::eInitialized;
            }

            void Start()
            {
                Settings settings = Settings::Read(mDefaultFormat);
                std::lock_guard<std::mutex> lock(mMutex);
                if (mState == ZelDev::eStarted)
                    return;
                mState = ZelDev::eStarted;
                mSettings = std::move(settings);
                ++mGeneration;
                if (mProduce)
                    mThread = std::thread(&Engine::Run, shared_from_this(), mGeneration);
            }

            // Ends delivery and waits for the delivery thread (and a callback in flight), unless
            // called on that thread.
            void Stop(ZelDev::EStreamState next)
            {
                std::thread thread;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    if (mState == ZelDev::eStarted || next == ZelDev::eUninitialized)
                        mState = next;
                    ++mGeneration;
                    // A frame request after the next start waits for a frame of that run: the
                    // frames this run made and nobody took count as taken.
                    mLatest.reset();
                    mPolledSeq = mLatestSeq;
                    thread = std::move(mThread);
                }
                mChanged.notify_all();
                if (!thread.joinable())
                    return;
                if (thread.get_id() == std::this_thread::get_id())
                    thread.detach();
                else
                    thread.join();
            }

            void SetTimeout(uint32_t ms)
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mTimeoutMs = ms;
            }

            CZelError Poll(std::shared_ptr<const ZelDev::CBaseFrame>& frame)
            {
                std::unique_lock<std::mutex> lock(mMutex);
                if (mState != ZelDev::eStarted)
                    return WrongState();
                if (!(mSettings.flood && mLatest))
                {
                    const uint64_t generation = mGeneration;
                    const bool arrived = mChanged.wait_for(lock, std::chrono::milliseconds(mTimeoutMs), [&] {
                        return mLatestSeq > mPolledSeq || mGeneration != generation;
                    });
                    if (mGeneration != generation || mState != ZelDev::eStarted)
                        return WrongState();
                    if (!arrived)
                        return CZelError(kEventWaitTimeout, "Timed out waiting for a frame");
                }
                frame = mLatest;
                mPolledSeq = mLatestSeq;
                return CZelError(0);
            }

            bool OnDeliveryThread()
            {
                std::lock_guard<std::mutex> lock(mMutex);
                return mDeliveryThread == std::this_thread::get_id();
            }

        private:
            static void Run(std::shared_ptr<Engine> self, uint64_t generation) { self->Loop(generation); }

            void Loop(uint64_t generation)
            {
                Settings settings;
                {
                    std::lock_guard<std::mutex> lock(mMutex);
                    settings = mSettings;
                    mDeliveryThread = std::this_thread::get_id();
                }
                using Clock = std::chrono::steady_clock;
                const auto period = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(settings.fps > 0 ? 1.0 / settings.fps : 0.0));
                auto next = Clock::now();
                while (true)
                {
                    const uint32_t index = ++mFrameCount;
                    auto frame = mProduce(index, settings);
                    {
                        std::lock_guard<std::mutex> lock(mMutex);
                        if (mGeneration != generation)
                            break;
                        mLatest = frame;
                        ++mLatestSeq;
                    }
                    mChanged.notify_all();
                    if (mDeliver)
                        mDeliver(frame);
                    frame.reset();
                    std::unique_lock<std::mutex> lock(mMutex);
                    if (!settings.flood)
                    {
                        next = std::max(next + period, Clock::now() - period);
                        mChanged.wait_until(lock, next, [&] { return mGeneration != generation; });
                    }
                    if (mGeneration != generation)
                        break;
                }
                std::lock_guard<std::mutex> lock(mMutex);
                if (mDeliveryThread == std::this_thread::get_id())
                    mDeliveryThread = std::thread::id();
            }

            const int mDefaultFormat;
            const Produce mProduce;
            Deliver mDeliver;

            std::mutex mMutex;
            std::condition_variable mChanged;
            ZelDev::EStreamState mState = ZelDev::eUninitialized;
            Settings mSettings;
            uint32_t mTimeoutMs = kDefaultTimeoutMs;
            uint64_t mGeneration = 0;
            std::thread mThread;
            std::thread::id mDeliveryThread;
            std::atomic<uint32_t> mFrameCount{0};
            std::shared_ptr<const ZelDev::CBaseFrame> mLatest;
            uint64_t mLatestSeq = 0;
            uint64_t mPolledSeq = 0;
        };

        // The operations every stream has.
        template <class Stream>
        class SimBaseStream : public Stream
        {
        public:
            explicit SimBaseStream(const StreamOrigin& origin, Engine::Produce produce = nullptr)
                : mOrigin(origin), mEngine(std::make_shared<Engine>(Kind<Stream>::kFormat, produce))
            {
            }
            ~SimBaseStream() override { mEngine->Stop(ZelDev::eUninitialized); }

            CZelError Init() override { return Act("Init", {}, [this] { mEngine->Init(); }); }
            CZelError Start(const std::string& options) override
            {
                return Act("Start", {options}, [this] { mEngine->Start(); });
            }
            CZelError Stop() override
            {
                return Act("Stop", {}, [this] { mEngine->Stop(ZelDev::eInitialized); });
            }
            CZelError Terminate() override
            {
                return Act("Terminate", {}, [this] { mEngine->Stop(ZelDev::eUninitialized); });
            }

            ZelDev::EStreamState State() override
            {
                Call(Op("State"));
                return static_cast<ZelDev::EStreamState>(GetInt(Op("State.state"), mEngine->State()));
            }

            CZelError ChannelID(std::string& channelId) override
            {
                CZelError e = Call(Op("ChannelID(text)"));
                channelId = GetString(Op("ChannelID(text).id"), mOrigin.name);
                return e;
            }

            CZelError ChannelID(uint32_t& channelId) override
            {
                CZelError e = Call(Op("ChannelID(number)"));
                if (!Failed(e))
                    channelId = static_cast<uint32_t>(GetInt(
                        Op("ChannelID(number).id"), mOrigin.channelId == 0xFFFFFFFF ? 0 : mOrigin.channelId));
                return e;
            }

            void SetFrameTimeout(uint32_t timeout) override
            {
                Call(Op("SetFrameTimeout"), {Arg(timeout)});
                mEngine->SetTimeout(timeout);
            }

            CZelError Record(const std::string& path, const std::string& options, uint64_t count) override
            {
                return Call(Op("Record"), {path, options, Arg(count)});
            }

            CZelError Snapshot(const std::string& path, const std::string& options, uint64_t count) override
            {
                return Call(Op("Snapshot"), {path, options, Arg(count)});
            }

        protected:
            static std::string Op(const char* name) { return std::string(Kind<Stream>::kName) + "::" + name; }

            // Journals the operation and, unless it is scripted to fail, acts.
            template <typename Action>
            CZelError Act(const char* name, Args args, Action action)
            {
                CZelError e = Call(Op(name), std::move(args));
                if (!Failed(e))
                    action();
                return e;
            }

            const StreamOrigin mOrigin;
            const std::shared_ptr<Engine> mEngine;

        private:
            LiveToken mToken{"stream"};
        };

        // A stream that delivers frames: the frame request and the callback.
        template <class Stream>
        class SimFrameStream : public SimBaseStream<Stream>
        {
        public:
            using F = typename Stream::FrameType;
            using Callback = typename Stream::CallbackFunction;
            using Base = SimBaseStream<Stream>;

            explicit SimFrameStream(const StreamOrigin& origin) : Base(origin, &MakeFrame<F>) {}

            // Called once, right after the stream is made: the handle the callback passes on.
            void Attach(const std::shared_ptr<Stream>& self)
            {
                std::weak_ptr<SimFrameStream> weak = std::static_pointer_cast<SimFrameStream>(self);
                this->mEngine->SetDeliver([weak](const std::shared_ptr<const ZelDev::CBaseFrame>& frame) {
                    if (auto stream = weak.lock())
                        stream->Deliver(stream, frame);
                });
            }

            CZelError GetFrame(std::shared_ptr<const F>& frame, int32_t flags) override
            {
                // Never destroyed: a stream that outlives the process's static objects may still be polled.
                static const std::string& op = *new std::string(Base::Op("GetFrame"));
                CZelError e = CallDescribed(op, [flags] { return Args{Arg(flags)}; });
                if (Failed(e))
                    return e;
                if (TakeEmpty(op))
                {
                    frame.reset();
                    return e;
                }
                std::shared_ptr<const ZelDev::CBaseFrame> latest;
                e = this->mEngine->Poll(latest);
                if (!Failed(e))
                    frame = std::static_pointer_cast<const F>(latest);
                return e;
            }

            // Returns once no call of the callback it replaces is running (unless called from
            // that callback). Calls that start after the replacement do not hold it up.
            CZelError Register(Callback callback, int32_t flags) override
            {
                CZelError e = Call(Base::Op("Register"), {callback ? "set" : "empty", Arg(flags)});
                if (Failed(e))
                    return e;
                const bool wait = !this->mEngine->OnDeliveryThread();
                auto next = callback ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
                std::unique_lock<std::mutex> lock(mCallbackMutex);
                auto previous = std::exchange(mCallback, std::move(next));
                const uint64_t replaced = mCallsStarted;
                if (wait)
                    mCallIdle.wait(lock, [&] { return mCallsEnded >= replaced; });
                lock.unlock();
                return e;
            }

        private:
            void Deliver(const std::shared_ptr<SimFrameStream>& self, const std::shared_ptr<const ZelDev::CBaseFrame>& frame)
            {
                // Never destroyed: a stream that outlives the process's static objects still delivers.
                static const std::string& op = *new std::string(Base::Op("Callback"));
                std::shared_ptr<const Callback> callback;
                {
                    std::lock_guard<std::mutex> lock(mCallbackMutex);
                    if (!mCallback)
                        return;
                    callback = mCallback;
                    ++mCallsStarted;
                }
                std::shared_ptr<const F> delivered;
                if (!TakeEmpty(op))
                    delivered = std::static_pointer_cast<const F>(frame);
                try
                {
                    (*callback)(self, std::move(delivered), Scripted(op));
                }
                catch (...)
                {
                    // A failing receiver must not stop the delivery thread.
                }
                callback = nullptr;
                {
                    std::lock_guard<std::mutex> lock(mCallbackMutex);
                    ++mCallsEnded;
                }
                mCallIdle.notify_all();
            }

            // Calls are made one at a time, on the delivery thread. Shared, so that a delivery takes
            // the callback without copying the function.
            std::mutex mCallbackMutex;
            std::condition_variable mCallIdle;
            std::shared_ptr<const Callback> mCallback;
            uint64_t mCallsStarted = 0;
            uint64_t mCallsEnded = 0;
        };

        // The parameters of the depth post-processing filters, kept as they were last set.
        template <class Stream>
        class SimFilterStream : public SimFrameStream<Stream>
        {
        public:
            using SimFrameStream<Stream>::SimFrameStream;

#define ZEL_SIM_FILTER(Name, Record, member)                                                               \
    CZelError Get##Name(ZelDev::Record& params) override                                                   \
    {                                                                                                      \
        CZelError e = Call(this->Op("Get" #Name));                                                         \
        std::lock_guard<std::mutex> lock(mFilterMutex);                                                    \
        if (!Failed(e))                                                                                    \
            params = member;                                                                               \
        return e;                                                                                          \
    }                                                                                                      \
    CZelError Set##Name(const ZelDev::Record& params) override                                             \
    {                                                                                                      \
        CZelError e = Call(this->Op("Set" #Name));                                                         \
        std::lock_guard<std::mutex> lock(mFilterMutex);                                                    \
        if (!Failed(e))                                                                                    \
            member = params;                                                                               \
        return e;                                                                                          \
    }
            ZEL_SIM_FILTER(DisparityParams, CDisparityParams, mDisparity)
            ZEL_SIM_FILTER(TemporalFilterParams, CTemporalFilterParams, mTemporal)
            ZEL_SIM_FILTER(OutlierRemoveParams, COutlierRemoveParams, mOutlier)
            ZEL_SIM_FILTER(HoleFillParams, CHoleFillFilterParams, mHoleFill)
            ZEL_SIM_FILTER(StaticTemporalParams, CStaticTemporalFilterParams, mStaticTemporal)
            ZEL_SIM_FILTER(BlobParams, CBlobFilterParams, mBlob)
#undef ZEL_SIM_FILTER

        private:
            std::mutex mFilterMutex;
            ZelDev::CDisparityParams mDisparity;
            ZelDev::CTemporalFilterParams mTemporal;
            ZelDev::COutlierRemoveParams mOutlier;
            ZelDev::CHoleFillFilterParams mHoleFill;
            ZelDev::CStaticTemporalFilterParams mStaticTemporal;
            ZelDev::CBlobFilterParams mBlob;
        };

        // Cropping, journaled only.
        template <class Base>
        class WithCropping : public Base
        {
        public:
            using Base::Base;
            CZelError SetCroppingROI(uint32_t first, uint32_t second) override
            {
                return Call(this->Op("SetCroppingROI"), {Arg(first), Arg(second)});
            }
        };

        // The start with a flag.
        template <class Base>
        class WithFlagStart : public Base
        {
        public:
            using Base::Base;
            using Base::Start;
            CZelError Start(bool flag) override
            {
                return this->Act("Start(flag)", {Arg(flag)}, [this] { this->mEngine->Start(); });
            }
        };

        class SimDepthStream final : public WithCropping<SimFilterStream<ZelDev::CDepthStream>>
        {
        public:
            using WithCropping::WithCropping;
            using WithCropping::Init;

            CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) override
            {
                return Act("Init", {Arg(format), Arg(postProcessing), Arg(number)}, [this] { mEngine->Init(); });
            }
            CZelError GetDefaultPostProcessingMode(uint32_t& mode) override
            {
                CZelError e = Call(Op("GetDefaultPostProcessingMode"));
                if (!Failed(e))
                    mode = static_cast<uint32_t>(GetInt(Op("GetDefaultPostProcessingMode.mode"), 255));
                return e;
            }
            CZelError StartMipi() override { return Call(Op("StartMipi")); }
            CZelError StopMipi() override { return Call(Op("StopMipi")); }
        };

        class SimImageStream final : public WithFlagStart<WithCropping<SimFrameStream<ZelDev::CImageStream>>>
        {
        public:
            using WithFlagStart::WithFlagStart;
            using WithFlagStart::Init;

            CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) override
            {
                return Act("Init", {Arg(format), Arg(postProcessing), Arg(number)}, [this] { mEngine->Init(); });
            }
        };

        class SimStereoStream final
            : public WithFlagStart<WithCropping<SimFrameStream<ZelDev::CStereoImageStream>>>
        {
        public:
            using WithFlagStart::WithFlagStart;
            using WithFlagStart::Init;

            CZelError Init(EOutputFormat format) override
            {
                return Act("Init", {Arg(format)}, [this] { mEngine->Init(); });
            }
        };

        class SimFeaturesTrackingStream final : public WithCropping<SimFrameStream<ZelDev::CFeaturesTrackingStream>>
        {
        public:
            using WithCropping::WithCropping;
            using WithCropping::Init;

            CZelError Init(ZelDev::FeaturesTracking::EOutputType outputType) override
            {
                return Act("Init", {Arg(outputType)}, [this] { mEngine->Init(); });
            }
        };

        // Keeps the enrolled persons.
        class SimCnnAppStream final : public SimFrameStream<ZelDev::CCnnAppStream>
        {
        public:
            using SimFrameStream::SimFrameStream;
            using SimFrameStream::Init;
            using SimFrameStream::Start;

            CZelError Init(EOutputType outputType) override
            {
                return Act("Init", {Arg(outputType)}, [this] { mEngine->Init(); });
            }
            CZelError Start(std::string network, std::string options) override
            {
                return Act("Start", {network, options}, [this] { mEngine->Start(); });
            }
            CZelError GetSegmentationLabels(std::map<unsigned int, std::string>& labels) override
            {
                return Act("GetSegmentationLabels", {}, [&] {
                    for (auto& [number, label] :
                         ParseLabels(GetString(Op("GetSegmentationLabels.labels"), "0=background;1=person")))
                        labels[number] = label;
                });
            }
            CZelError EnrollPerson(const std::string& name, const std::string& options) override
            {
                return Act("EnrollPerson", {name, options}, [&] {
                    std::lock_guard<std::mutex> lock(mPersonsMutex);
                    if (std::find(mPersons.begin(), mPersons.end(), name) == mPersons.end())
                        mPersons.push_back(name);
                });
            }
            CZelError DeletePerson(const std::string& name) override
            {
                return Act("DeletePerson", {name}, [&] {
                    std::lock_guard<std::mutex> lock(mPersonsMutex);
                    mPersons.erase(std::remove(mPersons.begin(), mPersons.end(), name), mPersons.end());
                });
            }
            CZelError GetListOfFaces(std::vector<std::string>& faces) override
            {
                return Act("GetListOfFaces", {}, [&] {
                    Value scripted;
                    std::lock_guard<std::mutex> lock(mPersonsMutex);
                    const std::vector<std::string> names = GetValue(Op("GetListOfFaces.faces"), scripted)
                                                               ? ParseNames(GetString(Op("GetListOfFaces.faces"), ""))
                                                               : mPersons;
                    faces.insert(faces.end(), names.begin(), names.end());
                });
            }
            CZelError GetImageChannel(uint32_t& channel) override
            {
                return Act("GetImageChannel", {}, [&] {
                    const long long value = GetInt(Op("GetImageChannel.channel"),
                                                   mOrigin.channelId == 0xFFFFFFFF ? 0 : mOrigin.channelId);
                    if (value >= 0)
                        channel = static_cast<uint32_t>(value);
                });
            }

        private:
            std::mutex mPersonsMutex;
            std::vector<std::string> mPersons;
        };

        class SimSlamStream final : public SimFrameStream<ZelDev::CSlamStream>
        {
        public:
            using SimFrameStream::SimFrameStream;
            using SimFrameStream::Init;

            // Writes "CSlamStream::Init.camera_system", when scripted, into the caller's record, also
            // when the call is scripted to fail.
            CZelError Init(ZelDev::Slam::CTransformationsParams& params, bool first, bool second) override
            {
                CZelError e = Call(Op("Init"), {Arg(params.CameraSystem), Arg(params.CameraToModule[0]), Arg(first),
                                                Arg(second)});
                params.CameraSystem = static_cast<ZelDev::Slam::ECoordinateSystem>(
                    GetInt(Op("Init.camera_system"), params.CameraSystem));
                if (!Failed(e))
                    mEngine->Init();
                return e;
            }
            // Fills the camera system only, from "CSlamStream::GetTransformationsParams.camera_system".
            CZelError GetTransformationsParams(ZelDev::Slam::CTransformationsParams& params) override
            {
                CZelError e = Call(Op("GetTransformationsParams"));
                if (!Failed(e))
                    params.CameraSystem = static_cast<ZelDev::Slam::ECoordinateSystem>(
                        GetInt(Op("GetTransformationsParams.camera_system"), params.CameraSystem));
                return e;
            }
            CZelError SetSlamPose(const ZelDev::Slam::CSetPose& pose) override
            {
                return Call(Op("SetSlamPose"), {Arg(pose.Mode), Arg(pose.PoseBodyToWorld[0]), Arg(pose.PoseBodyToWorld[15])});
            }
            CZelError LoadSlamMap(const std::string& path) override { return Call(Op("LoadSlamMap"), {path}); }
            CZelError SaveSlamMap(const std::string& path) override { return Call(Op("SaveSlamMap"), {path}); }
            // The stream's one map, made on first request; an empty result leaves the handle as given.
            CZelError GetSlamMap(std::shared_ptr<ZelDev::CSlamMap>& map) override
            {
                CZelError e = Call(Op("GetSlamMap"));
                if (Failed(e) || TakeEmpty(Op("GetSlamMap")))
                    return e;
                if (!mMap)
                    mMap = MakeSlamMap();
                map = mMap;
                return e;
            }

        private:
            std::shared_ptr<ZelDev::CSlamMap> mMap;
        };

        // Makes empty frames and takes filled ones (SimInjection.cpp describes both).
        class SimInjectionStream final : public SimBaseStream<ZelDev::CInjectionStream>
        {
        public:
            using SimBaseStream::SimBaseStream;

            CZelError CreateFrame(std::shared_ptr<ZelDev::CImageFrame>& frame, uint32_t capacity) override
            {
                CZelError e = Call(Op("CreateFrame"), {Arg(capacity)});
                if (!Failed(e) && !TakeEmpty(Op("CreateFrame")))
                    frame = MakeInjectionFrame(capacity);
                return e;
            }
            CZelError InjectFrame(std::shared_ptr<ZelDev::CImageFrame> frame) override
            {
                CZelError e = Call(Op("InjectFrame"), DescribeInjectedFrame(frame));
                std::this_thread::sleep_for(std::chrono::milliseconds(GetInt(Op("InjectFrame.delay_ms"), 0)));
                return e;
            }
        };

        class SimCnnStream final : public SimFrameStream<ZelDev::CCnnStream>
        {
        public:
            using SimFrameStream::SimFrameStream;
            CZelError StopNetwork() override { return Call(Op("StopNetwork")); }
            CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                                const uint32_t* data, uint32_t count, int32_t extra) override
            {
                return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
            }
            CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                                const uint16_t* data, uint32_t count, int32_t extra) override
            {
                return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
            }
            CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                                const uint8_t* data, uint32_t count, int32_t extra) override
            {
                return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
            }
        };

        // The IMU stream's temperature and parameters (SimImu.cpp describes them).
        class SimImuStream final : public SimFrameStream<ZelDev::CImuStream>
        {
        public:
            using SimFrameStream::SimFrameStream;

            CZelError GetTemperature(float& temperature) override
            {
                CZelError e = Call(Op("GetTemperature"));
                if (!Failed(e))
                    temperature = static_cast<float>(GetDouble(Op("GetTemperature.temperature"), 41.25));
                return e;
            }
            CZelError GetImuParams(ImuParams& params) override
            {
                CZelError e = Call(Op("GetImuParams"));
                std::lock_guard<std::mutex> lock(mParamsMutex);
                if (!Failed(e))
                    params = mParams;
                return e;
            }
            CZelError SetImuParams(const ImuParams& params) override
            {
                Args args;
                for (const auto& [type, pair] : params)
                    args.push_back(Arg(type) + ":" + Arg(pair.first) + "," + Arg(pair.second));
                CZelError e = Call(Op("SetImuParams"), std::move(args));
                std::lock_guard<std::mutex> lock(mParamsMutex);
                if (!Failed(e))
                    mParams = params;
                return e;
            }

        private:
            std::mutex mParamsMutex;
            ImuParams mParams{{ZelDev::eAccelerometer, {1.0f, 0.5f}}, {ZelDev::eGyroscope, {2.0f, 0.25f}}};
        };

        // The point-cloud stream's initialisations, rate and decimation (SimPointCloud.cpp
        // describes them).
        class SimPointCloudStream final : public SimFilterStream<ZelDev::CPointCloudStream>
        {
        public:
            using SimFilterStream::SimFilterStream;
            using SimFilterStream::Init;

            CZelError Init(ERegistationType registration, uint32_t number) override
            {
                return Act("Init", {Arg(registration), Arg(number)}, [this] { mEngine->Init(); });
            }
            CZelError Init(CVoxelFilterParams& params) override
            {
                return Act("Init(voxel)",
                           {Arg(params.MaxDepth), Arg(params.VoxelLeafSizeX), Arg(params.VoxelLeafSizeY),
                            Arg(params.VoxelLeafSizeZ)},
                           [this] { mEngine->Init(); });
            }
            CZelError SetPointCloudFPS(uint32_t fps) override { return Call(Op("SetPointCloudFPS"), {Arg(fps)}); }
            CZelError SetDecimationFactor(const DecimationFactor& factor) override
            {
                CZelError e = Call(Op("SetDecimationFactor"), {Arg(factor.first), Arg(factor.second)});
                std::lock_guard<std::mutex> lock(mDecimationMutex);
                if (!Failed(e))
                    mDecimation = factor;
                return e;
            }
            CZelError GetDecimationFactor(DecimationFactor& factor) override
            {
                CZelError e = Call(Op("GetDecimationFactor"));
                std::lock_guard<std::mutex> lock(mDecimationMutex);
                if (!Failed(e) && mDecimation)
                    factor = *mDecimation;
                return e;
            }

        private:
            std::mutex mDecimationMutex;
            std::optional<DecimationFactor> mDecimation;
        };

        // The stand-in class of each SDK stream interface.
        template <class Stream>
        struct SimClassOf
        {
            using Type = SimFrameStream<Stream>;
        };

#define ZEL_SIM_CLASS(StreamClass, ...)                                                                    \
    template <>                                                                                            \
    struct SimClassOf<ZelDev::StreamClass>                                                                 \
    {                                                                                                      \
        using Type = __VA_ARGS__;                                                                          \
    };
        ZEL_SIM_CLASS(CDepthStream, SimDepthStream)
        ZEL_SIM_CLASS(CImageStream, SimImageStream)
        ZEL_SIM_CLASS(CStereoImageStream, SimStereoStream)
        ZEL_SIM_CLASS(CFeaturesTrackingStream, SimFeaturesTrackingStream)
        ZEL_SIM_CLASS(CImuStream, SimImuStream)
        ZEL_SIM_CLASS(CPointCloudStream, SimPointCloudStream)
        ZEL_SIM_CLASS(CSlamStream, SimSlamStream)
        ZEL_SIM_CLASS(CCnnAppStream, SimCnnAppStream)
        ZEL_SIM_CLASS(CCnnStream, SimCnnStream)
        ZEL_SIM_CLASS(CInjectionStream, SimInjectionStream)
#undef ZEL_SIM_CLASS
    }

    template <class Stream>
    std::shared_ptr<Stream> MakeStream(const StreamOrigin& origin)
    {
        auto stream = std::make_shared<typename SimClassOf<Stream>::Type>(origin);
        if constexpr (!std::is_same_v<Stream, ZelDev::CInjectionStream>)
            stream->Attach(stream);
        return stream;
    }

    template std::shared_ptr<ZelDev::CDepthStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CImageStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CStereoImageStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CImuStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CFeaturesTrackingStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CSlamStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CHistogramStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CPointCloudStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CCnnAppStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CCnnStream> MakeStream(const StreamOrigin&);
    template std::shared_ptr<ZelDev::CInjectionStream> MakeStream(const StreamOrigin&);
}
