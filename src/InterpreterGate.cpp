#include "InterpreterGate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace ZelPy
{
    namespace
    {
        // The gate. Constant-initialised and never destroyed: SDK threads may call in while the
        // process runs its static destructors.
        //
        // An admission counts itself in first and then looks at the flag; the closing thread sets
        // the flag first and then waits for the count. With both in sequential order, either the
        // admission sees the flag (and withdraws) or the closing thread sees the admission (and
        // waits for it to end).
        std::atomic<long> gInside{0};
        std::atomic<bool> gClosed{false};
        // Written before the flag is set, read only by a thread that has seen the flag.
        std::atomic<std::thread::id> gExiting{std::thread::id()};

        // How many admissions the calling thread holds (a nested one is never refused: the
        // thread is already inside, and the exit waits for it).
        thread_local int tDepth = 0;

        // The Python thread states made for SDK threads and not yet released.
        struct KeptStates
        {
            std::mutex mutex;
            std::vector<PyThreadState*> states;
        };
        KeptStates& gKept = *new KeptStates();

        // Takes `state` off the list; false when it is no longer there.
        bool Forget(PyThreadState* state)
        {
            std::lock_guard<std::mutex> lock(gKept.mutex);
            const auto found = std::find(gKept.states.begin(), gKept.states.end(), state);
            if (found == gKept.states.end())
                return false;
            gKept.states.erase(found);
            return true;
        }

        // The state kept by the calling SDK thread; released when the thread ends, unless the
        // gate has closed (it released the state then, or the finalizing interpreter does).
        struct ThreadStateOfThisThread
        {
            PyThreadState* state = nullptr;

            ~ThreadStateOfThisThread()
            {
                if (!state)
                    return;
                const CInterpreterEntry entry;
                if (!entry || !Py_IsInitialized() || !Forget(state))
                    return;
                PyEval_RestoreThread(state);
                // The state's own count drops to zero: Python clears and deletes it, and lets go
                // of the lock.
                PyGILState_Release(PyGILState_UNLOCKED);
            }
        };
        thread_local ThreadStateOfThisThread tKept;

        // Gives the calling thread, which has no Python thread state, one that it keeps. The
        // first count taken on it stays until the thread ends, so later calls only take and
        // let go of the lock.
        void KeepThreadState()
        {
            PyGILState_Ensure();
            PyThreadState* state = PyThreadState_Get();
            {
                std::lock_guard<std::mutex> lock(gKept.mutex);
                gKept.states.push_back(state);
            }
            tKept.state = state;
            PyEval_SaveThread();
        }

        // With the interpreter lock held and the gate closed: releases the states of the SDK
        // threads still alive (none of them will touch Python again).
        void ReleaseKeptStates()
        {
            std::vector<PyThreadState*> states;
            {
                std::lock_guard<std::mutex> lock(gKept.mutex);
                states.swap(gKept.states);
            }
            for (PyThreadState* state : states)
            {
                PyThreadState_Clear(state);
                PyThreadState_Delete(state);
            }
        }
    }

    CInterpreterEntry::CInterpreterEntry()
    {
        if (tDepth == 0)
        {
            // Once the gate is closed, threads calling in leave the count alone, so that the
            // closing thread is not kept waiting by their coming and going.
            if (!gClosed.load())
            {
                gInside.fetch_add(1);
                mCounted = !gClosed.load();
                if (!mCounted)
                    gInside.fetch_sub(1);
            }
            if (!mCounted && gExiting.load() != std::this_thread::get_id())
                return;
        }
        mEntered = true;
        ++tDepth;
    }

    CInterpreterEntry::~CInterpreterEntry()
    {
        if (!mEntered)
            return;
        --tDepth;
        if (mCounted)
            gInside.fetch_sub(1);
    }

    CInterpreterLock::CInterpreterLock()
    {
        if (!PyGILState_GetThisThreadState())
            KeepThreadState();
        mState = PyGILState_Ensure();
    }

    void CloseInterpreterGate()
    {
        PyThreadState* state = PyEval_SaveThread();
        gExiting.store(std::this_thread::get_id());
        gClosed.store(true);
        while (gInside.load() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        PyEval_RestoreThread(state);
        ReleaseKeptStates();
    }

    void ParkForever()
    {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
}
