// The process-wide holders of the Python callables registered on each stream class and on the
// sensor.
//
// Lock order, everywhere: the interpreter lock first, then a holder's mutex; no thread waits for
// the interpreter lock while it holds a holder's mutex. Copying or destroying a function that
// holds a Python callable touches reference counts (and re-enters the interpreter lock, which
// never waits for a thread that already holds it), so both happen only with the lock held.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "ZelEnums.h"
#include "ZelErrorPy.h"

class CDepthStreamPy;
class CFeaturesTrackingStreamPy;
class CImageStreamPy;
class CImuStreamPy;
class CStereoStreamPy;
class CSlamStreamPy;
class CHistogramStreamPy;
class CPointCloudStreamPy;
class CCnnAppStreamPy;
class CCnnStreamPy;
class CZelSensorPy;

class CImageFramePy;
class CFeaturesTrackingFramePy;
class CImuFramePy;
class CStereoFramePy;
class CSlamFramePy;
class CHistogramFramePy;
class CPointCloudFramePy;
class CCnnAppFramePy;
class CCnnFramePy;

namespace ZelPy
{
    // One process-wide callable, shared by every object of a class. Written by the class's
    // "Register" on a Python thread, read by its static callback on SDK threads; both hold the
    // interpreter lock while they touch the stored function.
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
        bool Empty() const
        {
            std::lock_guard<std::mutex> lock(mMutex);
            return !mFunction;
        }

        // A copy of the stored function; the caller holds the interpreter lock and keeps the copy
        // while it calls it, so a replacement meanwhile never releases a running callable.
        Function Get() const
        {
            std::lock_guard<std::mutex> lock(mMutex);
            return mFunction;
        }

        // Stores `function` (empty: clears). The caller holds the interpreter lock; the function
        // replaced is released after the mutex is let go.
        void Set(Function function)
        {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                std::swap(mFunction, function);
            }
            function = nullptr;
        }

    private:
        mutable std::mutex mMutex;
        Function mFunction;
    };

    // Registers, with the interpreter's exit functions, the closing of the interpreter gate
    // (InterpreterGate.h) followed by the release of every stored callable, while the interpreter
    // still runs. Called once, at import.
    void InstallCallbackExitHook();
}

extern ZelPy::CCallbackHolder<CDepthStreamPy, CImageFramePy, CZelErrorPy> gDepthStreamCallback;
extern ZelPy::CCallbackHolder<CFeaturesTrackingStreamPy, CFeaturesTrackingFramePy, CZelErrorPy>
    gFeaturesTrackingStreamCallback;
extern ZelPy::CCallbackHolder<CImageStreamPy, CImageFramePy, CZelErrorPy> gImageStreamCallback;
extern ZelPy::CCallbackHolder<CImuStreamPy, CImuFramePy, CZelErrorPy> gImuStreamCallback;
extern ZelPy::CCallbackHolder<CZelSensorPy, ZelDev::EConnectionState, CZelErrorPy> gSensorCallback;
extern ZelPy::CCallbackHolder<CStereoStreamPy, CStereoFramePy, CZelErrorPy> gStereoStreamCallback;
extern ZelPy::CCallbackHolder<CSlamStreamPy, CSlamFramePy, CZelErrorPy> gSlamStreamCallback;
extern ZelPy::CCallbackHolder<CHistogramStreamPy, CHistogramFramePy, CZelErrorPy> gHistogramStreamCallback;
extern ZelPy::CCallbackHolder<CPointCloudStreamPy, CPointCloudFramePy, CZelErrorPy> gPointCloudStreamCallback;
extern ZelPy::CCallbackHolder<CCnnAppStreamPy, CCnnAppFramePy, CZelErrorPy> gCnnAppStreamCallback;
extern ZelPy::CCallbackHolder<CCnnStreamPy, CCnnFramePy, CZelErrorPy> gCnnStreamCallback;
