// The stand-in's stream engine (SimStreamEngine.h).
#include "SimStreamEngine.h"

#include <algorithm>

namespace ZelSim
{
    namespace
    {
        // Read live (SimStreamEngine.h). Never destroyed: a delivery thread may outlive the
        // process's static objects.
        const std::string& kPaused = *new std::string("stream.paused");

        const KeyDeclaration kSettingKeys(KeyKind::Value,
                                          {"stream.fps", "stream.flood", "frame.width", "frame.height", "frame.format",
                                           "callback.release_delay_ms", kPaused});
    }

    void Engine::Start()
    {
        Settings settings = Settings::Read(mDefaultFormat);
        std::lock_guard<std::mutex> lock(mMutex);
        if (mState == ZelDev::eStarted)
            return;
        mState = ZelDev::eStarted;
        mSettings = std::move(settings);
        ++mGeneration;
        if (mProduce)
        {
            // The thread holds a share of the engine.
            auto self = shared_from_this();
            const uint64_t generation = mGeneration;
            mThread.Start([self, generation] { self->Loop(generation); });
        }
    }

    void Engine::Stop(ZelDev::EStreamState next)
    {
        EventThread thread;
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
        thread.Join();
    }

    CZelError Engine::AwaitFrame(std::unique_lock<std::mutex>& lock)
    {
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
        return CZelError(0);
    }

    void Engine::Loop(uint64_t generation)
    {
        Settings settings;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            settings = mSettings;
        }
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(settings.fps > 0 ? 1.0 / settings.fps : 0.0));
        auto next = Clock::now();
        // The frame the newest one replaced: made into the next frame once nobody else holds it,
        // and otherwise let go here rather than by the last request that returned it.
        std::shared_ptr<const ZelDev::CBaseFrame> spare;
        LiveInt paused(kPaused, 0);
        while (true)
        {
            // Paused: no frame is made until the pause ends or the run does.
            while (paused.Get() != 0 && mGeneration.load() == generation)
            {
                std::unique_lock<std::mutex> lock(mMutex);
                mChanged.wait_for(lock, std::chrono::milliseconds(1), [&] { return mGeneration != generation; });
            }
            if (mGeneration.load() != generation)
                break;
            const uint32_t index = ++mFrameCount;
            auto frame = mProduce(index, settings, std::move(spare));
            spare = frame;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mGeneration != generation)
                    break;
                mLatest.swap(spare);
                ++mLatestSeq;
            }
            mChanged.notify_all();
            if (mDeliver)
                mDeliver(frame, settings);
            frame.reset();
            if (!settings.flood)
            {
                std::unique_lock<std::mutex> lock(mMutex);
                next = std::max(next + period, Clock::now() - period);
                mChanged.wait_until(lock, next, [&] { return mGeneration != generation; });
            }
            if (mGeneration.load() != generation)
                break;
        }
        spare.reset();
    }

}
