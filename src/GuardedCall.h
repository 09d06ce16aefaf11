// The pattern in which the wrappers reach the SDK: refuse an empty handle, call, raise a failed
// result. The macros record the file and line of the operation that uses them.
#pragma once

#include "BindingInternals.h"

#include <Python.h>

#include <memory>
#include <string>
#include <utility>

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

    // Runs the Python signal handlers whose signals arrived meanwhile, and raises the exception
    // one of them raised. Called with the interpreter lock held, after an SDK call made with the
    // lock released: a handler's exception (KeyboardInterrupt from Ctrl-C, a SIGTERM handler's
    // SystemExit, a watchdog's own) then comes out of the operation that waited, as it does out of
    // Python's own waits, and not at the caller's next bytecode (inside its `except` clause for
    // the SDK's refusal, say). Off the main thread, and when no signal has arrived, it costs one
    // flag read.
    inline void RaisePendingSignals()
    {
        if (PyErr_CheckSignals() != 0)
            throw pybind11::error_already_set();
    }

    // Runs an SDK call that may wait for an SDK thread (which may itself be waiting for the
    // interpreter lock to deliver a callback) with the interpreter lock released. With the lock
    // back, `mirror(result)` first makes the caller's objects show what the SDK did (a callable
    // registered, records written back); then the pending signal handlers run, and a handler's
    // exception is raised instead of giving the SDK's result. Whatever the call obtained and left
    // in the caller's locals (a frame, a buffer) is released as the exception unwinds them.
    // (A Python thread that comes back while the interpreter exits does not return to Python:
    // InterpreterGate.h.)
    template <typename Call, typename Mirror>
    auto WithoutGil(Call&& call, Mirror&& mirror) -> decltype(call())
    {
        auto result = [&] {
            const CGilRelease release;
            return call();
        }();
        mirror(std::as_const(result));
        RaisePendingSignals();
        return result;
    }

    // The same for an operation that leaves nothing to mirror.
    template <typename Call>
    auto WithoutGil(Call&& call) -> decltype(call())
    {
        return WithoutGil(std::forward<Call>(call), [](const auto&) {});
    }
}
