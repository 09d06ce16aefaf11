#include "InterpreterGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ZelPy
{
    namespace
    {
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable idle;
            long inside = 0;
            bool closed = false;
            std::thread::id exiting;
        };

        // Never destroyed; created when the library is loaded, before any thread can call in.
        Gate& gGate = *new Gate();

        // How many admissions the calling thread holds (a nested one is never refused: the
        // thread is already inside, and the exit waits for it).
        thread_local int tDepth = 0;
    }

    CInterpreterEntry::CInterpreterEntry()
    {
        if (tDepth == 0)
        {
            std::lock_guard<std::mutex> lock(gGate.mutex);
            if (gGate.closed && gGate.exiting != std::this_thread::get_id())
                return;
            mCounted = !gGate.closed;
            if (mCounted)
                ++gGate.inside;
        }
        mEntered = true;
        ++tDepth;
    }

    CInterpreterEntry::~CInterpreterEntry()
    {
        if (!mEntered)
            return;
        --tDepth;
        if (!mCounted)
            return;
        std::lock_guard<std::mutex> lock(gGate.mutex);
        if (--gGate.inside == 0)
            gGate.idle.notify_all();
    }

    void CloseInterpreterGate()
    {
        const PyThreadState* state = PyEval_SaveThread();
        {
            std::unique_lock<std::mutex> lock(gGate.mutex);
            gGate.closed = true;
            gGate.exiting = std::this_thread::get_id();
            gGate.idle.wait(lock, [] { return gGate.inside == 0; });
        }
        PyEval_RestoreThread(const_cast<PyThreadState*>(state));
    }

    void ParkForever()
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
}
