// The process-wide holders of the Python callables registered on each stream class and on the
// sensor.
//
// The interpreter lock guards the stored functions. Copying or destroying a function that holds a
// Python callable touches reference counts (and re-enters the interpreter lock, which never waits
// for a thread that already holds it), so both happen only with the lock held.
#pragma once

#include "BindingInternals.h"

#include <atomic>
#include <functional>
#include <utility>

#include "StreamKinds.h"
#include "ZelEnums.h"
#include "ZelErrorPy.h"

class CZelSensorPy;

namespace ZelPy
{
    // One process-wide callable, shared by every object of a class. Written by the class's
    // "Register" on a Python thread, read by its static callback on SDK threads; both hold the
    // interpreter lock while they touch the stored function, which is all the exclusion they
    // need. Only the test for a stored function runs without the lock: it reads a flag that
    // follows the function.
    template <class... Args>
    class CCallbackHolder
    {
    public:
        using Function = std::function<void(Args...)>;

        CCallbackHolder() = default;
        CCallbackHolder(const CCallbackHolder&) = delete;
        CCallbackHolder& operator=(const CCallbackHolder&) = delete;

        // The stored function, if any, is released at interpreter exit (CloseCallbacks). One
        // stored after that cannot be released without the interpreter, so it is left alone.
        ~CCallbackHolder()
        {
            if (mFunction)
                new Function(std::move(mFunction));
        }

        // Whether a function is stored. Needs no interpreter lock.
        bool Empty() const { return !mStored.load(std::memory_order_acquire); }

        // The stored function as a Python callable (a new reference; none when the holder is
        // empty): the Python callable it was made from, or else a Python function that converts
        // its arguments and calls the stored one. The caller holds the interpreter lock and keeps
        // the reference while it calls the callable.
        pybind11::object Callable() const
        {
            if (!mFunction)
                return pybind11::object();
            if (pybind11::object callable = Internals::PythonCallableOf(mFunction))
                return callable;
            return pybind11::cpp_function(mFunction);
        }

        // Stores `function` (empty: clears). The caller holds the interpreter lock; the function
        // replaced is released once the new one is in place.
        void Set(Function function)
        {
            std::swap(mFunction, function);
            mStored.store(static_cast<bool>(mFunction), std::memory_order_release);
            function = nullptr;
        }

    private:
        Function mFunction;
        std::atomic<bool> mStored{false};
    };

    // The arguments of the callables an owner class keeps: (stream, frame, error value) for a stream
    // class, (sensor, connection state, error value) for the sensor.
    template <class Owner>
    struct CallbackHolderOf
    {
        using Type = CCallbackHolder<Owner, typename StreamKind<Owner>::FramePy, CZelErrorPy>;
    };
    template <>
    struct CallbackHolderOf<CZelSensorPy>
    {
        using Type = CCallbackHolder<CZelSensorPy, ZelDev::EConnectionState, CZelErrorPy>;
    };

    // The holder of an owner class's callable, created empty when the library is loaded.
    template <class Owner>
    inline typename CallbackHolderOf<Owner>::Type gCallbackHolder;

    // Registers, with the interpreter's exit functions, the closing of the interpreter gate
    // (InterpreterGate.h) followed by the release of every stored callable, while the interpreter
    // still runs. Called once, at import.
    void InstallCallbackExitHook();
}
