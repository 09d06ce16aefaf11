#include "CallbackHolders.h"

#include <condition_variable>

#include <pybind11/pybind11.h>

namespace py = pybind11;

// Created empty when the library is loaded, in this order.
ZelPy::CCallbackHolder<CDepthStreamPy, CImageFramePy, CZelErrorPy> gDepthStreamCallback;
ZelPy::CCallbackHolder<CFeaturesTrackingStreamPy, CFeaturesTrackingFramePy, CZelErrorPy>
    gFeaturesTrackingStreamCallback;
ZelPy::CCallbackHolder<CImageStreamPy, CImageFramePy, CZelErrorPy> gImageStreamCallback;
ZelPy::CCallbackHolder<CImuStreamPy, CImuFramePy, CZelErrorPy> gImuStreamCallback;
ZelPy::CCallbackHolder<CZelSensorPy, ZelDev::EConnectionState, CZelErrorPy> gSensorCallback;
ZelPy::CCallbackHolder<CStereoStreamPy, CStereoFramePy, CZelErrorPy> gStereoStreamCallback;
ZelPy::CCallbackHolder<CSlamStreamPy, CSlamFramePy, CZelErrorPy> gSlamStreamCallback;
ZelPy::CCallbackHolder<CHistogramStreamPy, CHistogramFramePy, CZelErrorPy> gHistogramStreamCallback;
ZelPy::CCallbackHolder<CPointCloudStreamPy, CPointCloudFramePy, CZelErrorPy> gPointCloudStreamCallback;
ZelPy::CCallbackHolder<CCnnAppStreamPy, CCnnAppFramePy, CZelErrorPy> gCnnAppStreamCallback;
ZelPy::CCallbackHolder<CCnnStreamPy, CCnnFramePy, CZelErrorPy> gCnnStreamCallback;

namespace ZelPy
{
    namespace
    {
        struct Gate
        {
            std::mutex mutex;
            std::condition_variable idle;
            long inside = 0;
            bool closed = false;
        };

        // Never destroyed (see CCallbackEntry).
        Gate& TheGate()
        {
            static Gate* gate = new Gate();
            return *gate;
        }

        // Created at load, before any SDK thread can call in.
        Gate& gLoadedGate = TheGate();

        void ReleaseCallables()
        {
            gDepthStreamCallback.Set(nullptr);
            gFeaturesTrackingStreamCallback.Set(nullptr);
            gImageStreamCallback.Set(nullptr);
            gImuStreamCallback.Set(nullptr);
            gSensorCallback.Set(nullptr);
            gStereoStreamCallback.Set(nullptr);
            gSlamStreamCallback.Set(nullptr);
            gHistogramStreamCallback.Set(nullptr);
            gPointCloudStreamCallback.Set(nullptr);
            gCnnAppStreamCallback.Set(nullptr);
            gCnnStreamCallback.Set(nullptr);
        }

        // At interpreter exit, with the interpreter lock held.
        void CloseCallbacks()
        {
            Gate& gate = gLoadedGate;
            {
                // A static callback inside may be waiting for the interpreter lock.
                py::gil_scoped_release release;
                std::unique_lock<std::mutex> lock(gate.mutex);
                gate.closed = true;
                gate.idle.wait(lock, [&] { return gate.inside == 0; });
            }
            ReleaseCallables();
        }
    }

    CCallbackEntry::CCallbackEntry()
    {
        Gate& gate = gLoadedGate;
        std::lock_guard<std::mutex> lock(gate.mutex);
        mEntered = !gate.closed;
        if (mEntered)
            ++gate.inside;
    }

    CCallbackEntry::~CCallbackEntry()
    {
        if (!mEntered)
            return;
        Gate& gate = gLoadedGate;
        std::lock_guard<std::mutex> lock(gate.mutex);
        if (--gate.inside == 0)
            gate.idle.notify_all();
    }

    void InstallCallbackExitHook()
    {
        py::module_::import("atexit").attr("register")(py::cpp_function(&CloseCallbacks));
    }
}
