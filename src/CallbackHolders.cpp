#include "BindingInternals.h"

#include "CallbackHolders.h"

#include "InterpreterGate.h"
#include "StreamsPy.h"
#include "ZelSensorPy.h"

namespace py = pybind11;

namespace ZelPy
{
    namespace
    {
        template <class StreamPy>
        void ReleaseStreamCallable()
        {
            if constexpr (StreamKind<StreamPy>::kPrefix != nullptr)
                gCallbackHolder<StreamPy>.Set(nullptr);
        }

        void ReleaseCallables()
        {
#define ZEL_RELEASE_KIND(StreamPy, ...) ReleaseStreamCallable<StreamPy>();
            ZEL_STREAM_KINDS(ZEL_RELEASE_KIND)
#undef ZEL_RELEASE_KIND
            gCallbackHolder<CZelSensorPy>.Set(nullptr);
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
