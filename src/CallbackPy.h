// Python callables called from the SDK's threads: "Register" on the ten stream classes that
// deliver frames, and the static callback that the SDK calls for each frame.
//
// Each stream class registers one static function with its SDK stream and keeps the Python
// callable in its class's holder (CallbackHolders.h): registering on any object of a class
// replaces the callable for all objects of that class. A kind is one row of CallbackTraits.
//
// On an SDK thread the static callback
// - returns at once, touching nothing, once the interpreter is exiting (InterpreterGate.h);
// - writes "<class>::CallBack empty callback" when no callable is stored, and returns;
// - writes "<class>::CallBack empty frame. Error <code>" when the SDK passed no frame, and goes on;
// - takes the interpreter lock, copies the stored callable, calls the copy with a new stream
//   object, a frame object and the error value, and releases the copy before the lock. A Python
//   exception raised by the callable is reported as unraisable (traceback on stderr); nothing
//   leaves the static callback into the SDK's thread.
#pragma once

#include <iostream>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <pybind11/functional.h>
#include <pybind11/pybind11.h>

#include "CallbackHolders.h"
#include "ClassPy.h"
#include "GuardedCall.h"
#include "InterpreterGate.h"
#include "StreamPy.h"
#include "ZelErrorPy.h"
#include "ZelException.h"

namespace ZelPy
{
    namespace py = pybind11;

    // What a kind's "Register" does when the SDK refuses.
    enum class ERefusal
    {
        // A callable refused raises; the refusal of the empty function is ignored.
        eRaise,
        // Both raise (the holder is cleared first for the empty function).
        eRaiseAlsoOnUnregister,
        // Nothing raises: the SDK's result is returned as an error value.
        eReturn,
    };

    // Specialised for each stream class that delivers frames to a callback:
    //   Holder()        the class's holder
    //   kPrefix         the class's name in its standard-output lines, up to "empty ..."
    //   kNotInitialised the "Register" text for a wrapper without an SDK stream (null: the SDK's
    //                   text for the code)
    //   kRefusal        what a refused registration does
    template <class StreamPy>
    struct CallbackTraits;

#define ZEL_CALLBACK_KIND(StreamPy, HolderName, Prefix, NotInitialised, Refusal)                           \
    template <>                                                                                            \
    struct CallbackTraits<StreamPy>                                                                        \
    {                                                                                                      \
        static auto& Holder() { return HolderName; }                                                       \
        static constexpr const char* kPrefix = Prefix;                                                     \
        static constexpr const char* kNotInitialised = NotInitialised;                                     \
        static constexpr ERefusal kRefusal = ERefusal::Refusal;                                            \
    };

    ZEL_CALLBACK_KIND(CDepthStreamPy, gDepthStreamCallback, "CDepthStreamPy::CallBack ",
                      "Depth Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CImageStreamPy, gImageStreamCallback, "CImageStreamPy::CallBack ",
                      "Image Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CStereoStreamPy, gStereoStreamCallback, "CStereoStreamPy::CallBack ", nullptr,
                      eRaiseAlsoOnUnregister)
    ZEL_CALLBACK_KIND(CImuStreamPy, gImuStreamCallback, "CImuStreamPy::CallBack ",
                      "Imu Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CFeaturesTrackingStreamPy, gFeaturesTrackingStreamCallback,
                      "CFeaturesTrackingStreamPy::CallBack ", "FeaturesTracking Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CSlamStreamPy, gSlamStreamCallback, "CSlamStreamPy::CallBack() - ",
                      "Slam Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CHistogramStreamPy, gHistogramStreamCallback, "CHistogramStreamPy::CallBack ",
                      "Histogram Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CPointCloudStreamPy, gPointCloudStreamCallback, "CPointCloudStreamPy::CallBack ",
                      "PointCloud Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CCnnAppStreamPy, gCnnAppStreamCallback, "CCnnAppStreamPy::CallBack ",
                      "CnnApp Stream hasn't initilized", eRaise)
    ZEL_CALLBACK_KIND(CCnnStreamPy, gCnnStreamCallback, "CCnnStreamPy::CallBack ", "Stream didn't initilized",
                      eReturn)
#undef ZEL_CALLBACK_KIND

    // The holder's function type of a stream class: (stream, frame, error value).
    template <class StreamPy>
    using StreamCallable = typename std::remove_reference_t<decltype(CallbackTraits<StreamPy>::Holder())>::Function;

    // Where a class's "Register" stands in the sources, for the messages of its exceptions.
    struct SourcePlace
    {
        const char* file;
        int line;
    };
#define ZEL_HERE (::ZelPy::SourcePlace{__FILE__, __LINE__})

    // One line on standard output, written at once and flushed.
    inline void WriteLine(const std::string& text) { std::cout << (text + '\n') << std::flush; }

    // The name of the place that raised, for the report of a callable's exception: the line
    // prefix without its trailing separator ("CSlamStreamPy::CallBack()").
    inline std::string Context(const std::string& prefix)
    {
        return prefix.substr(0, prefix.find_last_not_of(" -") + 1);
    }

    [[noreturn]] inline void Raise(SourcePlace place, int code, const char* name, const std::string& text)
    {
        throw ZelDev::CException(code, name, place.file, place.line, ZelDev::kLogSource, text);
    }

    // Under the interpreter lock: copies the holder's function and, if there is one, hands the
    // copy to `call`, which builds the arguments and calls it. The copy, the arguments and the
    // objects made from them are released before the lock, so a concurrent "Register" never
    // releases a running callable and every share of an SDK object that the module drops is
    // dropped with the lock held (where DropShare decides whether to release it). `context`
    // names the caller when the callable raises.
    template <class Holder, class Call>
    void CallStored(Holder& holder, const std::string& context, Call call)
    {
        py::gil_scoped_acquire gil;
        try
        {
            auto function = holder.Get();
            if (function)
                call(function);
        }
        catch (py::error_already_set& e)
        {
            e.discard_as_unraisable(context.c_str());
        }
        catch (const std::exception& e)
        {
            PyErr_SetString(PyExc_RuntimeError, e.what());
            PyErr_WriteUnraisable(py::str(context).ptr());
        }
    }

    // The static callback of a stream class, registered with its SDK streams.
    template <class StreamPy>
    void StreamCallBack(std::shared_ptr<typename StreamPy::SdkStream> stream,
                        std::shared_ptr<const typename StreamPy::SdkFrame> frame, ZelDev::CZelError error) noexcept
    {
        using Traits = CallbackTraits<StreamPy>;
        const CInterpreterEntry entry;
        if (!entry)
            return;
        try
        {
            if (Traits::Holder().Empty())
            {
                WriteLine(std::string(Traits::kPrefix) + "empty callback");
                return;
            }
            if (!frame)
                WriteLine(std::string(Traits::kPrefix) + "empty frame. Error " + std::to_string(static_cast<int>(error)));
            CallStored(Traits::Holder(), Context(Traits::kPrefix), [&](const auto& function) {
                CZelErrorPy value(error);
                typename StreamPy::FrameWrapper frameObject(std::move(frame));
                StreamPy streamObject(std::move(stream));
                function(std::move(streamObject), std::move(frameObject), std::move(value));
            });
        }
        catch (...)
        {
            // Nothing may reach the SDK's thread.
        }
    }

    // "Register" of a stream class (see CallbackTraits for what differs between the kinds). The
    // interpreter lock is released while the SDK registers: the SDK waits for a callback in
    // flight, which may be waiting for the lock.
    template <class StreamPy>
    auto RegisterStreamCallback(StreamPy& self, StreamCallable<StreamPy> callback, SourcePlace place)
        -> std::conditional_t<CallbackTraits<StreamPy>::kRefusal == ERefusal::eReturn, CZelErrorPy, void>
    {
        using Traits = CallbackTraits<StreamPy>;
        using Stream = typename StreamPy::SdkStream;
        constexpr bool returns = Traits::kRefusal == ERefusal::eReturn;

        const std::shared_ptr<Stream>& handle = self.Handle();
        if (!handle)
        {
            const int code = ZelDev::eServiceNotInitaliazed;
            if constexpr (returns)
                return CZelErrorPy(ZelDev::eServiceNotInitaliazed, Traits::kNotInitialised);
            else if (Traits::kNotInitialised)
                Raise(place, code, "eServiceNotInitaliazed", Traits::kNotInitialised);
            else
                Raise(place, code, "eServiceNotInitaliazed", static_cast<std::string>(ZelDev::CZelError(code)));
        }

        const bool registering = static_cast<bool>(callback);
        typename Stream::CallbackFunction function;
        if (registering)
            function = &StreamCallBack<StreamPy>;
        const ZelDev::CZelError result =
            WithoutGil([&handle, &function] { return handle->Register(std::move(function), 0); });
        const bool refused = static_cast<int>(result) != 0;

        if (!registering || !refused)
            Traits::Holder().Set(std::move(callback));
        if constexpr (returns)
            return CZelErrorPy(result);
        else if (refused && (registering || Traits::kRefusal == ERefusal::eRaiseAlsoOnUnregister))
            Raise(place, static_cast<int>(result), "err", static_cast<std::string>(result));
    }

    // Registers "Register" on a stream class; `place` is where the class's row stands.
    template <class StreamPy, class... Options>
    void DefRegister(ZelPy::Class<StreamPy, Options...>& cls, SourcePlace place)
    {
        cls.def("Register", [place](StreamPy& self, StreamCallable<StreamPy> callback) {
            return RegisterStreamCallback<StreamPy>(self, std::move(callback), place);
        });
    }

    // Registers, in their order, the operations of a kind that has none of its own among them:
    // both constructors, "Init"(), "Start" to "ChannelID", "GetFrame" and "Register".
    template <class StreamPy>
    ZelPy::Class<StreamPy>& DefSharedOperations(StreamClass<StreamPy>& stream, SourcePlace place)
    {
        stream.Constructors().Init().Common().GetFrame();
        DefRegister(stream.Class(), place);
        return stream.Class();
    }
}
