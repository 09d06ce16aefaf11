// Admission of threads that take the interpreter lock from outside Python: the SDK's threads
// entering a static callback, and Python threads coming back from an SDK call with the lock
// released.
//
// At interpreter exit (an exit function registered at import) the gate closes: it waits, with the
// lock released, until no admitted thread is inside, and then lets in only the exiting thread
// itself. An SDK thread that calls in later returns at once without touching Python; a Python
// (daemon) thread that comes back from the SDK later is parked for the little time the process
// has left, since the finalizing interpreter would otherwise end it inside C++ code that cannot
// be unwound. The gate's state is never destroyed: SDK threads may call in while the process runs
// its static destructors. The gate takes no lock: an admission is one atomic count, and the
// closing thread waits for the count to drop to zero.
//
// An SDK thread that takes the interpreter lock (CInterpreterLock) is given its own Python thread
// state the first time and keeps it for the following calls, instead of having one made and
// destroyed on every call. The state is released when the thread ends, or by the closing gate
// for the threads still alive then. A thread that ends takes the interpreter lock to release its
// state, so nothing may wait for an SDK thread to end while it holds the lock (which the module
// never does: it releases the lock around every SDK call that may wait for an SDK thread).
#pragma once

#include <Python.h>

namespace ZelPy
{
    class CInterpreterEntry
    {
    public:
        CInterpreterEntry();
        ~CInterpreterEntry();
        CInterpreterEntry(const CInterpreterEntry&) = delete;
        CInterpreterEntry& operator=(const CInterpreterEntry&) = delete;

        // False once the gate is closed to this thread: it must not touch Python.
        explicit operator bool() const { return mEntered; }

    private:
        bool mEntered = false;
        bool mCounted = false;
    };

    // The interpreter lock, held for the object's lifetime, on a thread admitted by the gate (an
    // SDK thread or a Python thread; on the thread that already holds it, it only counts).
    class CInterpreterLock
    {
    public:
        CInterpreterLock();
        ~CInterpreterLock() { PyGILState_Release(mState); }
        CInterpreterLock(const CInterpreterLock&) = delete;
        CInterpreterLock& operator=(const CInterpreterLock&) = delete;

    private:
        PyGILState_STATE mState;
    };

    // Closes the gate, and releases the thread states kept for SDK threads. Called with the
    // interpreter lock held, on the exiting thread.
    void CloseInterpreterGate();

    // Never returns: the calling thread sleeps until the process ends.
    [[noreturn]] void ParkForever();

    // The interpreter lock released for a wait outside Python, and taken back afterwards (see
    // above for a thread that comes back once the interpreter is exiting).
    class CGilRelease
    {
    public:
        CGilRelease() : mState(PyEval_SaveThread()) {}
        ~CGilRelease()
        {
            const CInterpreterEntry entry;
            if (!entry)
                ParkForever();
            PyEval_RestoreThread(mState);
        }
        CGilRelease(const CGilRelease&) = delete;
        CGilRelease& operator=(const CGilRelease&) = delete;

    private:
        PyThreadState* mState;
    };
}
