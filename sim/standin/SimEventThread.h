// A thread of the simulated device that runs one loop for its owner: a stream's deliveries, a
// sensor's connection-state calls.
//
// The owner's last share may be dropped on this very thread (a callback or a task held it);
// ending the thread from there leaves it to finish on its own instead of waiting for itself.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ZelSim
{
    class EventThread
    {
    public:
        EventThread() = default;
        EventThread(EventThread&& other) noexcept;
        EventThread& operator=(EventThread&& other) noexcept;
        EventThread(const EventThread&) = delete;
        EventThread& operator=(const EventThread&) = delete;
        ~EventThread() { Join(); }

        // Runs `loop` on a new thread; none may be running.
        void Start(std::function<void()> loop);
        bool Started() const { return mThread.joinable(); }

        // Whether the caller runs on this thread.
        bool OnThread() const { return mId->load() == std::this_thread::get_id(); }

        // Waits until the loop has returned; on the thread itself, leaves it to finish alone.
        void Join();

    private:
        std::thread mThread;
        // Set by the thread itself before its loop runs, so that the loop's first step knows it.
        std::shared_ptr<std::atomic<std::thread::id>> mId = std::make_shared<std::atomic<std::thread::id>>();
    };
}
