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
//
// Dropping a share of an SDK stream or sensor is such a call, since the last share destroys the
// object and the object waits for its threads: DropShares lets go of the lock around the drops,
// except for the objects of which the thread keeps a share of its own until after it has let go
// of the lock (CKeptShare: the static callback's, so that its calls cost no hand-over).
#pragma once

#include <Python.h>

#include <memory>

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

    // Whether the calling thread holds the interpreter lock. False while the interpreter finalises
    // (no longer initialised): the exit has closed the gate by then, so no SDK thread waits for
    // the lock, and the lock is not let go of.
    inline bool HoldsInterpreterLock() { return Py_IsInitialized() && PyGILState_Check(); }

    template <typename... T>
    void DropShares(std::shared_ptr<T>&... handles) noexcept;

    // A share of an SDK object that the calling thread keeps until after it has let go of the
    // interpreter lock (the static callback's share of the stream or sensor it hands to Python).
    // While it exists, a share of the same object that this thread drops cannot be the last one,
    // so DropShares keeps the lock for it: a call from the SDK then costs no hand-over of the lock.
    // Made and destroyed in nested order on one thread.
    class CKeptShare
    {
    public:
        template <typename T>
        explicit CKeptShare(const std::shared_ptr<T>& share) : mShare(share), mOuter(tInnermost)
        {
            tInnermost = this;
        }
        ~CKeptShare()
        {
            tInnermost = mOuter;
            DropShares(mShare);
        }
        CKeptShare(const CKeptShare&) = delete;
        CKeptShare& operator=(const CKeptShare&) = delete;

        // Whether this thread keeps a share of the object `handle` owns (the same control block).
        template <typename T>
        static bool Keeps(const std::shared_ptr<T>& handle) noexcept
        {
            for (const CKeptShare* kept = tInnermost; kept != nullptr; kept = kept->mOuter)
            {
                if (!kept->mShare.owner_before(handle) && !handle.owner_before(kept->mShare))
                    return true;
            }
            return false;
        }

    private:
        std::shared_ptr<const void> mShare;
        CKeptShare* const mOuter;
        static inline thread_local CKeptShare* tInnermost = nullptr;
    };

    // Drops shares of SDK objects (streams, sensors), in the order given. Destroying one makes the
    // SDK wait for its own threads, which may be waiting for the interpreter lock to call into
    // Python; and whether a share is the last one is known only once it is dropped, since an SDK
    // thread may drop its own share at any moment. So a thread that holds the lock lets go of it
    // around the drops (once for all of them), unless it keeps a share of each object itself
    // (CKeptShare).
    template <typename... T>
    void DropShares(std::shared_ptr<T>&... handles) noexcept
    {
        const bool mayDestroy = ((handles.use_count() != 0 && !CKeptShare::Keeps(handles)) || ...);
        if (mayDestroy && HoldsInterpreterLock())
        {
            const CGilRelease release;
            (handles.reset(), ...);
        }
        else
            (handles.reset(), ...);
    }

    template <typename T>
    void DropShare(std::shared_ptr<T>& handle) noexcept
    {
        DropShares(handle);
    }
}
