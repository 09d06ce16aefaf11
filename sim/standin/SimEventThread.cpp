/*
 * Hands the thread over on a move: the moved-from object gets a fresh, unset id cell, so its
 * OnThread no longer matches the moved thread, and Join never waits on itself.
 */
#include "SimEventThread.h"

#include <utility>

namespace ZelSim
{
    EventThread::EventThread(EventThread&& other) noexcept
        : mThread(std::move(other.mThread)),
          mId(std::exchange(other.mId, std::make_shared<std::atomic<std::thread::id>>()))
    {
    }

    EventThread& EventThread::operator=(EventThread&& other) noexcept
    {
        if (this != &other)
        {
            // The thread held before is ended first; assigning over a still-joinable std::thread
            // would terminate the process.
            Join();
            mThread = std::move(other.mThread);
            mId = std::exchange(other.mId, std::make_shared<std::atomic<std::thread::id>>());
        }
        return *this;
    }

    void EventThread::Start(std::function<void()> loop)
    {
        // The lambda keeps its own share of the id cell, so the store still lands if the owner is
        // moved meanwhile.
        mThread = std::thread([id = mId, loop = std::move(loop)] {
            id->store(std::this_thread::get_id());
            loop();
        });
    }

    void EventThread::Join()
    {
        if (!mThread.joinable())
            return;
        if (mThread.get_id() == std::this_thread::get_id())
            mThread.detach();
        else
            mThread.join();
    }
}
