// The stand-in's stream engine: one engine (state, delivery thread, latest frame) shared by every
// kind, the operations every stream has and those several kinds share. Each kind's own source
// (SimDepth.cpp, SimSlam.cpp, ...) builds its stream class on these, makes its frames and
// declares its scripting keys; SimStreams.h describes what every stream does.
//
// Settings (values), read when a stream starts:
//   "stream.fps"    frames per second (real, default 30)
//   "stream.flood"  1: produce frames back to back; a frame request then returns the newest
//                   frame at once (possibly one it returned before), a callback gets frames as
//                   fast as it takes them
//   "frame.width", "frame.height"   image size (default 640 x 480)
//   "frame.format"  SDK image format number (default: the kind's; see its source); bytes per
//                   pixel follow the format (SimImageFormats.h; 2 for a number that is no pixel
//                   format)
//   "frame.<Member>"  overrides a metadata member of every frame (SimFrames.h)
//   "stream.paused" read live, not only at the start: while it is a number other than 0, no
//                   started stream makes a new frame (a test decides when the next one comes)
//   "callback.release_delay_ms"  above 0: a thread that needs the interpreter lock for a stream
//                   it no longer holds. After each call of the callback the delivery thread keeps
//                   its share of the stream that long, lets go of it and, unless that was the
//                   last share, calls the callback again for the same frame without a stream (an
//                   empty handle, success). The stream stays valid meanwhile: its destruction
//                   waits for the delivery thread.
//
// Operations (journal and scripting) of every stream, with <S> the SDK stream class, e.g.
// "CDepthStream": "<S>::Init", "<S>::Start" [options], "<S>::Stop", "<S>::Terminate",
// "<S>::State" (value "<S>::State.state" overrides the state reported), "<S>::ChannelID(text)"
// (value "<S>::ChannelID(text).id": the text it fills, also when scripted to fail; default the
// streamer name), "<S>::ChannelID(number)" (value "<S>::ChannelID(number).id"; default the
// channel the stream was created with, 0 for 0xFFFFFFFF), "<S>::SetFrameTimeout" [ms],
// "<S>::Record" / "<S>::Snapshot" [path, options, count]. "<S>::Init", "::Start", "::Stop" and
// "::Terminate" take "<S>::<operation>.delay_ms" after the journal entry and before they act or
// refuse (TakeTime, SimCore.h: a negative value holds the operation until the value changes), and
// so do the kinds' own forms of them ("<S>::Start(flag)", "CPointCloudStream::Init(voxel)", ...).
// Of every stream that delivers frames: "<S>::GetFrame" [flags] (empty: success without a
// frame; it takes "<S>::GetFrame.delay_ms", read live, after the journal entry and before it
// looks for a frame), "<S>::Register" [set|empty, flags] (it takes "<S>::Register.delay_ms" as
// the lifecycle steps take theirs); not journaled, scripted per delivery:
// "<S>::Callback" (a failure: the callback receives that error; empty: it receives no frame).
// Shared by some kinds: "<S>::SetCroppingROI" [first, second], "<S>::Start(flag)" [flag], and the
// depth filters' "<S>::Get<Filter>" / "<S>::Set<Filter>" (DisparityParams, TemporalFilterParams,
// OutlierRemoveParams, HoleFillParams, StaticTemporalParams, BlobParams: what was set last).
// Out-values are written on success only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

#include "SimCore.h"
#include "SimEventThread.h"
#include "SimFrames.h"
#include "SimStreams.h"
#include "ZelStreams.h"

namespace ZelSim
{
    using ZelDev::CZelError;

    constexpr int kEventWaitTimeout = 0x050003E8;
    constexpr int kStreamWrongState = 0x050003E9;
    constexpr uint32_t kDefaultTimeoutMs = 2000;

    inline CZelError WrongState() { return CZelError(kStreamWrongState, "The stream is not started"); }

    // What a stream reads from the scripted values when it starts.
    struct Settings
    {
        uint32_t width = 640;
        uint32_t height = 480;
        int format = 0;
        double fps = 30;
        bool flood = false;
        uint32_t releaseDelayMs = 0;
        FrameMeta meta;

        static Settings Read(int defaultFormat)
        {
            Settings s;
            s.width = static_cast<uint32_t>(GetInt("frame.width", 640));
            s.height = static_cast<uint32_t>(GetInt("frame.height", 480));
            s.format = static_cast<int>(GetInt("frame.format", defaultFormat));
            s.fps = GetDouble("stream.fps", 30);
            s.flood = GetInt("stream.flood", 0) != 0;
            s.releaseDelayMs = static_cast<uint32_t>(GetInt("callback.release_delay_ms", 0));
            s.meta = FrameMeta::Read();
            return s;
        }

        ImageSpec Image(uint32_t seed, uint32_t index) const
        {
            return ImageSpec::Pattern(width, height, format, seed, index);
        }
    };


    // What each kind's source says of it (with ZEL_SIM_STREAM_KIND, below): the SDK class name
    // (the prefix of its operation names), the image format its frames default to and, for a kind
    // that delivers frames, frame n before its metadata is applied:
    //   static constexpr const char* kName; static constexpr int kFormat;
    //   static std::shared_ptr<ZelDev::CBaseFrame> Content(uint32_t index, const Settings& settings);
    // A kind may also make an earlier frame of its own into frame n in place (false: it cannot):
    //   static bool Refill(ZelDev::CBaseFrame& frame, uint32_t index, const Settings& settings);
    template <class Stream>
    struct Kind;

    template <class K, class = void>
    struct Refills : std::false_type
    {
    };
    template <class K>
    struct Refills<K, std::void_t<decltype(&K::Refill)>> : std::true_type
    {
    };

    // Frame n of a kind. `spare` is an earlier frame of the same run: when nobody else holds it
    // any more, a kind that can refill makes it frame n, instead of making a new one.
    template <class Stream>
    std::shared_ptr<const ZelDev::CBaseFrame> MakeFrame(uint32_t index, const Settings& s,
                                                        std::shared_ptr<const ZelDev::CBaseFrame> spare)
    {
        std::shared_ptr<ZelDev::CBaseFrame> frame;
        if constexpr (Refills<Kind<Stream>>::value)
        {
            if (spare && spare.use_count() == 1)
            {
                // The last other holder may have let go on another thread: what it did with the
                // frame happens before the refill.
                std::atomic_thread_fence(std::memory_order_acquire);
                auto own = std::const_pointer_cast<ZelDev::CBaseFrame>(spare);
                spare.reset();
                if (Kind<Stream>::Refill(*own, index, s))
                    frame = std::move(own);
            }
        }
        spare.reset();
        if (!frame)
            frame = Kind<Stream>::Content(index, s);
        s.meta.Apply(*frame, index);
        return frame;
    }

    // The frames of the depth and image kinds: frame n's pattern (SimStreams.h).
    struct ImageFrames
    {
        static std::shared_ptr<ZelDev::CBaseFrame> Content(uint32_t index, const Settings& s)
        {
            return std::make_shared<SimImage>(s.Image(index, index), true);
        }
        static bool Refill(ZelDev::CBaseFrame& frame, uint32_t index, const Settings& s)
        {
            return static_cast<SimImage&>(frame).Refill(s.Image(index, index));
        }
    };

    // State, delivery thread and latest frame of one stream. The delivery thread holds a share of
    // the engine, so a stream destroyed on its own delivery thread (its last share dropped by a
    // callback) leaves the thread to finish on its own.
    class Engine : public std::enable_shared_from_this<Engine>
    {
    public:
        using Produce = std::shared_ptr<const ZelDev::CBaseFrame> (*)(uint32_t, const Settings&,
                                                                     std::shared_ptr<const ZelDev::CBaseFrame>);
        using Deliver = std::function<void(const std::shared_ptr<const ZelDev::CBaseFrame>&, const Settings&)>;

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

        // Reads the settings and starts delivering (no second start while started).
        void Start();

        // Ends delivery and waits for the delivery thread (and a callback in flight), unless
        // called on that thread.
        void Stop(ZelDev::EStreamState next);

        void SetTimeout(uint32_t ms)
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mTimeoutMs = ms;
        }

        // The next frame of the current run that no request has returned yet (the newest at
        // once when flooding), waiting up to the frame time-out; F is the class of the
        // stream's frames.
        template <class F>
        CZelError Poll(std::shared_ptr<const F>& frame)
        {
            std::unique_lock<std::mutex> lock(mMutex);
            CZelError e = AwaitFrame(lock);
            if (!Failed(e))
            {
                frame = std::static_pointer_cast<const F>(mLatest);
                mPolledSeq = mLatestSeq;
            }
            return e;
        }

    private:
        // With `lock` held: waits until the run has a frame for a request.
        CZelError AwaitFrame(std::unique_lock<std::mutex>& lock);
        void Loop(uint64_t generation);

        const int mDefaultFormat;
        const Produce mProduce;
        Deliver mDeliver;

        std::mutex mMutex;
        std::condition_variable mChanged;
        ZelDev::EStreamState mState = ZelDev::eUninitialized;
        Settings mSettings;
        uint32_t mTimeoutMs = kDefaultTimeoutMs;
        // Changed under the lock; the delivery thread also reads it without.
        std::atomic<uint64_t> mGeneration{0};
        EventThread mThread;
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
        using SdkStream = Stream;

        // The operations and values of the layer and those below it, without the class name.
        static Args Operations()
        {
            return {"Init", "Start", "Stop", "Terminate", "State", "ChannelID(text)", "ChannelID(number)",
                    "SetFrameTimeout", "Record", "Snapshot"};
        }
        static Args Values()
        {
            return {"State.state",   "ChannelID(text).id", "ChannelID(number).id", "Init.delay_ms",
                    "Start.delay_ms", "Stop.delay_ms",      "Terminate.delay_ms"};
        }

        explicit SimBaseStream(const StreamOrigin& origin, Engine::Produce produce = nullptr)
            : mOrigin(origin), mEngine(std::make_shared<Engine>(Kind<Stream>::kFormat, produce))
        {
        }
        ~SimBaseStream() override { mEngine->Stop(ZelDev::eUninitialized); }

        // Called once, right after the stream is made (a stream that delivers frames keeps the
        // handle its callback passes on).
        void Attach(const std::shared_ptr<Stream>&) {}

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

        // Journals the operation, takes the time "<S>::<name>.delay_ms" says (also when it is
        // scripted to fail: the device takes its time to refuse, as the sensor does) and, unless
        // it is scripted to fail, acts. A kind's own form of an operation, "<operation>(<form>)"
        // such as "Start(flag)", is journaled and scripted under its own name and takes the
        // operation's delay, "<S>::<operation>.delay_ms".
        template <typename Action>
        CZelError Act(const char* name, Args args, Action action)
        {
            const std::string op = Op(name);
            CZelError e = Call(op, std::move(args));
            TakeTime(op.substr(0, op.find('(')) + ".delay_ms");
            if (!Failed(e))
                action();
            return e;
        }

        const StreamOrigin mOrigin;
        const std::shared_ptr<Engine> mEngine;

    private:
        LiveToken mToken{"stream"};
    };

    // Marks, on the thread that makes it, a call of one stream's callback while it runs. A
    // "Register" made inside such a call must not wait for the calls in flight, which include its
    // own; a stream restarted from its callback delivers on a new thread while the call goes on
    // on the old one, so the delivery thread alone does not tell.
    class CallbackCall
    {
    public:
        explicit CallbackCall(const void* stream) : mStream(stream), mOuter(tInnermost) { tInnermost = this; }
        ~CallbackCall() { tInnermost = mOuter; }
        CallbackCall(const CallbackCall&) = delete;
        CallbackCall& operator=(const CallbackCall&) = delete;

        // Whether this thread is inside a call of the callback of `stream`.
        static bool Inside(const void* stream)
        {
            for (const CallbackCall* call = tInnermost; call != nullptr; call = call->mOuter)
                if (call->mStream == stream)
                    return true;
            return false;
        }

    private:
        const void* const mStream;
        CallbackCall* const mOuter;
        static inline thread_local CallbackCall* tInnermost = nullptr;
    };

    // A stream that delivers frames: the frame request and the callback.
    template <class Stream>
    class SimFrameStream : public SimBaseStream<Stream>
    {
    public:
        using F = typename Stream::FrameType;
        using Callback = typename Stream::CallbackFunction;
        using Base = SimBaseStream<Stream>;

        static Args Operations() { return Joined(Base::Operations(), {"GetFrame", "Register", "Callback"}); }
        static Args Values() { return Joined(Base::Values(), {"GetFrame.delay_ms", "Register.delay_ms"}); }

        explicit SimFrameStream(const StreamOrigin& origin) : Base(origin, &MakeFrame<Stream>) {}
        // Stopped before the members go: a delivery that lets go of its share of the stream
        // (callback.release_delay_ms) still uses them.
        ~SimFrameStream() override { this->mEngine->Stop(ZelDev::eUninitialized); }

        void Attach(const std::shared_ptr<Stream>& self)
        {
            std::weak_ptr<SimFrameStream> weak = std::static_pointer_cast<SimFrameStream>(self);
            this->mEngine->SetDeliver([weak](const std::shared_ptr<const ZelDev::CBaseFrame>& frame, const Settings& s) {
                if (auto stream = weak.lock())
                {
                    SimFrameStream& target = *stream;
                    target.Deliver(std::move(stream), frame, s.releaseDelayMs);
                }
            });
        }

        CZelError GetFrame(std::shared_ptr<const F>& frame, int32_t flags) override
        {
            // Never destroyed: a stream that outlives the process's static objects may still be polled.
            static const std::string& op = *new std::string(Base::Op("GetFrame"));
            static const std::string& delayKey = *new std::string(Base::Op("GetFrame.delay_ms"));
            CZelError e = CallDescribed(op, [flags] { return Args{Arg(flags)}; });
            if (Failed(e))
                return e;
            if (TakeEmpty(op))
            {
                frame.reset();
                return e;
            }
            // Read on every request: looked up only after a value changed.
            static thread_local LiveInt delay(delayKey, 0);
            if (delay.Get() != 0)
                TakeTime(delayKey);
            return this->mEngine->Poll(frame);
        }

        // Returns once no call of the callback it replaces is running; called from inside a call
        // of this stream's callback, at once. Calls that start after the replacement do not hold
        // it up. While it waits it counts as a live "waiting register".
        CZelError Register(Callback callback, int32_t flags) override
        {
            const bool registering = static_cast<bool>(callback);
            return this->Act("Register", {registering ? "set" : "empty", Arg(flags)}, [&] {
                const bool wait = !CallbackCall::Inside(this);
                auto next = registering ? std::make_shared<const Callback>(std::move(callback)) : nullptr;
                std::unique_lock<std::mutex> lock(mCallbackMutex);
                auto previous = std::exchange(mCallback, std::move(next));
                const uint64_t replaced = mCallsStarted;
                if (wait)
                {
                    // Counted before the test, so that a call that ends after it notifies.
                    ++mWaiting;
                    const LiveToken waiting(WaitingRegisters());
                    mCallIdle.wait(lock, [&] { return mCallsEnded.load() >= replaced; });
                    --mWaiting;
                }
                lock.unlock();
            });
        }

    private:
        // `self` is the delivery thread's share of the stream.
        void Deliver(std::shared_ptr<SimFrameStream> self, const std::shared_ptr<const ZelDev::CBaseFrame>& frame,
                     uint32_t releaseDelayMs)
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
                const CallbackCall call(this);
                (*callback)(self, std::move(delivered), Scripted(op));
                if (releaseDelayMs != 0 && !CallWithoutShare(std::move(self), *callback, frame, releaseDelayMs))
                    return;
            }
            catch (...)
            {
                // A failing receiver must not stop the delivery thread.
            }
            callback = nullptr;
            ++mCallsEnded;
            if (mWaiting.load() != 0)
            {
                // Under the lock: a "Register" that has just found the call running is waiting
                // by the time the lock is free.
                std::lock_guard<std::mutex> lock(mCallbackMutex);
                mCallIdle.notify_all();
            }
        }

        // callback.release_delay_ms: lets go of `self` after the delay and calls `callback` again
        // without a stream. False when that share was the last one: the stream is gone, and the
        // delivery must not touch it any more.
        static bool CallWithoutShare(std::shared_ptr<SimFrameStream> self, const Callback& callback,
                                     const std::shared_ptr<const ZelDev::CBaseFrame>& frame, uint32_t delayMs)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            const std::weak_ptr<SimFrameStream> weak = self;
            self.reset();
            if (weak.expired())
                return false;
            callback(nullptr, std::static_pointer_cast<const F>(frame), CZelError(0));
            return true;
        }

        // Calls are made one at a time, on the delivery thread. Shared, so that a delivery takes
        // the callback without copying the function. A call ends without the lock unless a
        // "Register" waits for it: both counters are sequentially consistent, so either the
        // call sees the waiter or the waiter sees the call's end.
        std::mutex mCallbackMutex;
        std::condition_variable mCallIdle;
        std::shared_ptr<const Callback> mCallback;
        uint64_t mCallsStarted = 0;
        std::atomic<uint64_t> mCallsEnded{0};
        std::atomic<int> mWaiting{0};
    };

    // The parameters of the depth post-processing filters, kept as they were last set.
    template <class Stream>
    class SimFilterStream : public SimFrameStream<Stream>
    {
    public:
        using SimFrameStream<Stream>::SimFrameStream;

        static Args Operations()
        {
            return Joined(SimFrameStream<Stream>::Operations(),
                          {"GetDisparityParams", "SetDisparityParams", "GetTemporalFilterParams",
                           "SetTemporalFilterParams", "GetOutlierRemoveParams", "SetOutlierRemoveParams",
                           "GetHoleFillParams", "SetHoleFillParams", "GetStaticTemporalParams",
                           "SetStaticTemporalParams", "GetBlobParams", "SetBlobParams"});
        }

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
        static Args Operations() { return Joined(Base::Operations(), {"SetCroppingROI"}); }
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
        static Args Operations() { return Joined(Base::Operations(), {"Start(flag)"}); }
        using Base::Start;
        CZelError Start(bool flag) override
        {
            return this->Act("Start(flag)", {Arg(flag)}, [this] { this->mEngine->Start(); });
        }
    };


    // A new stand-in stream of class C.
    template <class C>
    std::shared_ptr<typename C::SdkStream> MakeAttached(const StreamOrigin& origin)
    {
        auto stream = std::make_shared<C>(origin);
        stream->Attach(stream);
        return stream;
    }

    // Declares the operations and values of stream class C (C::Operations() and C::Values(): its
    // layers' and its own), each named "<S>::<name>" (for one variable at namespace scope of the
    // kind's source).
    template <class C>
    KeyDeclaration DeclareStreamKeys()
    {
        const std::string prefix = std::string(Kind<typename C::SdkStream>::kName) + "::";
        auto named = [&](const Args& names) {
            Args keys;
            for (const std::string& name : names)
                keys.push_back(prefix + name);
            return keys;
        };
        DeclareKeys(KeyKind::Operation, named(C::Operations()));
        return KeyDeclaration(KeyKind::Value, named(C::Values()));
    }

    // The frames of a kind that makes frame n itself, before its metadata is applied:
    // Make(index, settings), or Make(index, width, height) for one that needs only the size.
    template <auto Make>
    struct FramesOf
    {
        static std::shared_ptr<ZelDev::CBaseFrame> Content(uint32_t index, const Settings& s)
        {
            if constexpr (std::is_invocable_v<decltype(Make), uint32_t, const Settings&>)
                return Make(index, s);
            else
                return Make(index, s.width, s.height);
        }
    };

    // The frames of a kind that delivers none.
    struct NoFrames
    {
    };
}

// What each kind's source states once, after its stream class C: the kind of the SDK stream
// class Stream (its name as the prefix of its operation names, the image format its frames
// default to, and Frames: ImageFrames, FramesOf<...> or NoFrames), the scripting keys of C, and
// the factory the sensor calls. Used inside namespace ZelSim.
#define ZEL_SIM_STREAM_KIND(Stream, C, DefaultFormat, Frames)                                              \
    template <>                                                                                            \
    struct Kind<ZelDev::Stream> : Frames                                                                   \
    {                                                                                                      \
        static constexpr const char* kName = #Stream;                                                      \
        static constexpr int kFormat = DefaultFormat;                                                      \
    };                                                                                                     \
                                                                                                           \
    namespace                                                                                              \
    {                                                                                                      \
        const KeyDeclaration kStreamKeys = DeclareStreamKeys<C>();                                         \
    }                                                                                                      \
                                                                                                           \
    template <>                                                                                            \
    std::shared_ptr<ZelDev::Stream> MakeStream<ZelDev::Stream>(const StreamOrigin& origin)                 \
    {                                                                                                      \
        return MakeAttached<C>(origin);                                                                    \
    }
