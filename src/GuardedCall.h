// The pattern in which the wrappers reach the SDK: refuse an empty handle, call, raise a failed
// result. The macros record the file and line of the operation that uses them.
#pragma once

#include "BindingInternals.h"

#include <Python.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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

    // What an operation replaced (a callable the holder held, say), kept until the pending signal
    // handlers have run: letting go of it may run Python code (a finalizer), inside which the
    // interpreter would run the handlers itself and report their exception as unraisable. Empty,
    // it holds nothing and costs nothing.
    class CReplaced
    {
    public:
        CReplaced() = default;
        CReplaced(const CReplaced&) = delete;
        CReplaced& operator=(const CReplaced&) = delete;

        template <class T>
        void Keep(T value)
        {
            mKept.push_back(std::make_shared<T>(std::move(value)));
        }

        bool Empty() const { return mKept.empty(); }

        // Lets go of what it keeps. Under the interpreter lock.
        void Release() noexcept { mKept.clear(); }

    private:
        std::vector<std::shared_ptr<void>> mKept;
    };

    // While the signal handlers run: the exception that the thread is handling, as an `except`
    // clause sees it, is `failure`. What the thread's innermost handled-exception slot held (its
    // own, not an outer frame's or a generator's consumer's) goes back in place afterwards, so a
    // failed call leaves the thread's exception state as it found it, inside a generator or a
    // coroutine too. The interpreter keeps the slot it pushed for a frame until that frame ends,
    // so the slot taken here is the one given back. Under the interpreter lock.
    class CHandling
    {
    public:
        explicit CHandling(const pybind11::error_already_set& failure)
            : mSlot(PyThreadState_Get()->exc_info),
#if PY_VERSION_HEX >= 0x030B0000
              mKept{failure.value()}
#else
              mKept{failure.type(), failure.value(), failure.trace()}
#endif
        {
            Exchange();
        }
        ~CHandling() { Exchange(); }
        CHandling(const CHandling&) = delete;
        CHandling& operator=(const CHandling&) = delete;

    private:
        // The slot takes what is kept, and what it held is kept.
        void Exchange()
        {
            const auto swap = [](PyObject*& held, pybind11::object& kept) {
                PyObject* const was = held;
                held = kept.release().ptr();
                kept = pybind11::reinterpret_steal<pybind11::object>(was);
            };
#if PY_VERSION_HEX >= 0x030B0000
            swap(mSlot->exc_value, mKept[0]);
#else
            swap(mSlot->exc_type, mKept[0]);
            swap(mSlot->exc_value, mKept[1]);
            swap(mSlot->exc_traceback, mKept[2]);
#endif
        }

        _PyErr_StackItem* const mSlot;
#if PY_VERSION_HEX >= 0x030B0000
        pybind11::object mKept[1];
#else
        pybind11::object mKept[3];
#endif
    };

    // The steps of an operation after the device has answered a call made without the
    // interpreter lock, with the lock back:
    // 1. the operation makes its objects show what the device did, and works out its own failure
    //    (the SDK's refusal, a refused write-back): Mirror, which runs no Python code and lets go
    //    of nothing that could (what it replaces goes to Replaced());
    // 2. the pending signal handlers run, the failure being the exception handled meanwhile, as
    //    in an `except` clause for it: the interpreter chains what they raise by its own rules
    //    (the exception's own context kept, no circle made);
    // 3. what the operation replaced is let go of;
    // 4. a handler's exception comes out; otherwise the failure; otherwise the operation returns.
    // Under the interpreter lock; when no signal arrived and nothing failed, it costs one flag read.
    class CAfterDevice
    {
    public:
        CAfterDevice() = default;
        CAfterDevice(const CAfterDevice&) = delete;
        CAfterDevice& operator=(const CAfterDevice&) = delete;

        // Runs `mirror`, keeping the exception it raises as the operation's failure, as it would
        // leave the bound call (a RuntimeError with the SDK's code and text, a BufferError).
        template <class Step>
        void Mirror(Step&& mirror) noexcept
        {
            try
            {
                mirror();
            }
            catch (...)
            {
                Internals::SetErrorOfCurrentException();
                mFailure.emplace();
            }
        }

        CReplaced& Replaced() { return mReplaced; }

        // Steps 2 to 4.
        void Finish()
        {
            if (RunHandlers())
            {
                {
                    // Set aside while what was replaced is let go of: a finalizer runs with no
                    // error set.
                    const pybind11::error_scope handlers;
                    mReplaced.Release();
                }
                throw pybind11::error_already_set();
            }
            mReplaced.Release();
            if (mFailure)
                throw *mFailure;
        }

    private:
        // Runs the pending signal handlers, with the failure as the exception being handled;
        // true when one raised (its exception is then the current error).
        bool RunHandlers()
        {
            if (!mFailure)
                return PyErr_CheckSignals() != 0;
            const CHandling handling(*mFailure);
            return PyErr_CheckSignals() != 0;
        }

        std::optional<pybind11::error_already_set> mFailure;
        CReplaced mReplaced;
    };

    // Runs the pending signal handlers and raises the exception one of them raised (the handler
    // step of CAfterDevice), for an operation that has nothing to mirror and has not failed: a
    // factory, once it has let go of the stream it kept before. A handler's exception
    // (KeyboardInterrupt from Ctrl-C, a SIGTERM handler's SystemExit, a watchdog's own) then comes
    // out of the operation that waited, as it does out of Python's own waits.
    inline void RunSignalHandlers() { CAfterDevice().Finish(); }

    // Runs an SDK call that may wait for an SDK thread (which may itself be waiting for the
    // interpreter lock to deliver a callback) with the interpreter lock released; then, with the
    // lock back, the steps of CAfterDevice, `mirror(result)` (or `mirror(result, replaced)`, for an
    // operation that replaces something) being the first. Whatever the call obtained and left in
    // the caller's locals (a frame, a buffer) is released as the exception unwinds them. (A Python
    // thread that comes back while the interpreter exits does not return to Python:
    // InterpreterGate.h.)
    template <typename Call, typename Mirror>
    auto WithoutGil(Call&& call, Mirror&& mirror) -> decltype(call())
    {
        auto result = [&] {
            const CGilRelease release;
            return call();
        }();
        CAfterDevice after;
        after.Mirror([&] {
            if constexpr (std::is_invocable_v<Mirror&, const decltype(result)&, CReplaced&>)
                mirror(std::as_const(result), after.Replaced());
            else
                mirror(std::as_const(result));
        });
        after.Finish();
        return result;
    }

    // The same for an operation that leaves nothing to mirror and whose result the caller reads.
    template <typename Call>
    auto WithoutGil(Call&& call) -> decltype(call())
    {
        return WithoutGil(std::forward<Call>(call), [](const auto&) {});
    }
}

// Runs the SDK call `call` (an expression) with the interpreter lock released, and raises the
// SDK's failure under `name` (WithoutGil: a signal handler's exception comes out instead, with
// that failure as its context).
#define ZEL_CHECK_WITHOUT_GIL(call, name)                                                                  \
    ::ZelPy::WithoutGil([&] { return (call); },                                                            \
                        [&](const ::ZelDev::CZelError& zelAnswer_) { ZEL_CHECK(zelAnswer_, name); })
