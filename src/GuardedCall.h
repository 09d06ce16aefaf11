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
}
