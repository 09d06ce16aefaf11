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

    // The exception of a signal handler, run as soon as the device has answered and kept while
    // the operation finishes what the device did. Run first, the handlers never run inside Python
    // code that the operation itself runs (the finalizer of a callable it lets go of, say), where
    // the interpreter would report their exception as unraisable and lose it. Under the
    // interpreter lock.
    class CHandlerException
    {
    public:
        CHandlerException()
        {
            if (PyErr_CheckSignals() != 0)
                PyErr_Fetch(&mType, &mValue, &mTraceback);
        }
        ~CHandlerException()
        {
            Py_XDECREF(mType);
            Py_XDECREF(mValue);
            Py_XDECREF(mTraceback);
        }
        CHandlerException(const CHandlerException&) = delete;
        CHandlerException& operator=(const CHandlerException&) = delete;

        // Raises the handler's exception, if a handler raised one.
        void Raise()
        {
            if (!mType)
                return;
            Restore();
            throw pybind11::error_already_set();
        }

        // Called while the operation's own exception is being handled (the SDK's refusal, say):
        // raises the handler's exception, if a handler raised one, with the operation's exception,
        // as Python would have raised it, for its context, as Python chains an exception raised
        // while another is handled. The handler's exception wins, and the refusal is not lost.
        void RaiseOverCurrent()
        {
            if (!mType)
                return;
            Internals::SetErrorOfCurrentException();
            PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
            PyErr_Fetch(&type, &value, &traceback);
            Restore();
            // Takes the three references: the handler's exception stays set, with the
            // operation's as its __context__.
            _PyErr_ChainExceptions(type, value, traceback);
            throw pybind11::error_already_set();
        }

    private:
        // Makes the handler's exception the interpreter's current error again.
        void Restore()
        {
            PyErr_Restore(std::exchange(mType, nullptr), std::exchange(mValue, nullptr),
                          std::exchange(mTraceback, nullptr));
        }

        PyObject* mType = nullptr;
        PyObject* mValue = nullptr;
        PyObject* mTraceback = nullptr;
    };

    // Runs an SDK call that may wait for an SDK thread (which may itself be waiting for the
    // interpreter lock to deliver a callback) with the interpreter lock released. With the lock
    // back, the pending signal handlers run first; then `after(result)` makes the caller's
    // objects show what the SDK did (a callable registered, records written back) and raises the
    // operation's own failure (the SDK's refusal). A handler's exception is then raised instead,
    // with that failure as its context. Whatever the call obtained and left in the caller's
    // locals (a frame, a buffer) is released as the exception unwinds them. (A Python thread that
    // comes back while the interpreter exits does not return to Python: InterpreterGate.h.)
    template <typename Call, typename After>
    auto WithoutGil(Call&& call, After&& after) -> decltype(call())
    {
        auto result = [&] {
            const CGilRelease release;
            return call();
        }();
        CHandlerException handler;
        try
        {
            after(std::as_const(result));
        }
        catch (...)
        {
            handler.RaiseOverCurrent();
            throw;
        }
        handler.Raise();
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
