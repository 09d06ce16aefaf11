// The pattern in which the wrappers reach the SDK: refuse an empty handle, call, raise a failed
// result. The macros record the file and line of the operation that uses them.
#pragma once

#include "BindingInternals.h"

#include <Python.h>

#include <memory>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

#include "BindingTypes.h"
#include "InterpreterGate.h"
#include "ZelError.h"
#include "ZelException.h"

// Raises the not-initialised error `name` (with `code` and `text`) when `handle` holds nothing.
#define ZEL_GUARD(handle, code, name, text)                                                                \
    do                                                                                                     \
    {                                                                                                      \
        if (!(handle))                                                                                     \
            ZEL_THROW((code), (name), (text));                                                             \
    } while (0)

// Raises the SDK's code and text under `name` when the SDK's result is a failure.
#define ZEL_CHECK(result, name)                                                                            \
    do                                                                                                     \
    {                                                                                                      \
        const ::ZelDev::CZelError zelResult_ = (result);                                                   \
        if (static_cast<::ZelDev::EErrorCode>(zelResult_) != ::ZelDev::eErrorCodeOK)                       \
            ZEL_THROW(static_cast<int>(zelResult_), (name), static_cast<std::string>(zelResult_));         \
    } while (0)

namespace ZelPy
{
    // Whether a file name from Python names one file: cut at an embedded NUL, it would name
    // another once it reaches the C library.
    inline bool IsPlainFileName(const std::string& fileName) { return fileName.find('\0') == std::string::npos; }

    // Refuses a file name with an embedded NUL, as Python's own file functions do.
    inline void CheckFileName(const std::string& fileName)
    {
        if (!IsPlainFileName(fileName))
            throw pybind11::value_error("embedded null byte");
    }

    // Runs an SDK call that may wait for an SDK thread (which may itself be waiting for the
    // interpreter lock to deliver a callback) with the interpreter lock released.
    // (A Python thread that comes back while the interpreter exits does not return to Python:
    // InterpreterGate.h.)
    template <typename Call>
    auto WithoutGil(Call&& call) -> decltype(call())
    {
        const CGilRelease release;
        return call();
    }

    // Whether the calling thread holds the interpreter lock. False while the interpreter finalises
    // (no longer initialised): the exit has closed the gate by then (InterpreterGate.h), so no SDK
    // thread waits for the lock, and the lock is not let go of.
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
