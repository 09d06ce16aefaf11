#include "ContainersPy.h"
#include "CallbackHolders.h"

#include <pybind11/pybind11.h>

#include "InterpreterGate.h"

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

        // At interpreter exit, with the interpreter lock held: no static callback is running
        // any more, and none will touch a holder again.
        void CloseCallbacks()
        {
            CloseInterpreterGate();
            ReleaseCallables();
        }
    }

    void InstallCallbackExitHook()
    {
        py::module_::import("atexit").attr("register")(py::cpp_function(&CloseCallbacks));
    }
}
