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
// - takes the interpreter lock (an SDK thread keeps its Python thread state from one call to the
//   next: InterpreterGate.h), takes a reference to the stored callable, calls it with a new
//   stream object, a frame object and the error value, each made in place inside its Python
//   object, and releases them and the reference before the lock. A Python exception raised by
//   the callable is reported as unraisable (traceback on stderr); nothing leaves the static
//   callback into the SDK's thread.
#pragma once

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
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

    // The binding library's record of the Python class registered for T (exactly T), looked up
    // once. Under the interpreter lock.
    template <class T>
    const py::detail::type_info* RegisteredClass()
    {
        static const py::detail::type_info* const record = py::detail::get_type_info(typeid(T), true);
        return record;
    }

    // A new Python object of class T that owns a T made in place from `args`: the value is
    // neither copied nor moved on its way to Python. Under the interpreter lock.
    template <class T, class... A>
    py::object NewObject(A&&... args)
    {
        std::unique_ptr<T> value(new T(std::forward<A>(args)...));
        auto object = py::reinterpret_steal<py::object>(py::detail::type_caster_generic::cast(
            value.get(), py::return_value_policy::take_ownership, py::handle(), RegisteredClass<T>(), nullptr, nullptr));
        if (!object)
            throw py::error_already_set();
        value.release();
        return object;
    }

    // The error value a callable receives, holding the SDK's code and text (the text copied
    // once). Under the interpreter lock.
    inline py::object ErrorObject(const ZelDev::CZelError& error)
    {
        return NewObject<CZelErrorPy>(static_cast<ZelDev::EErrorCodeExt>(static_cast<int>(error)),
                                      static_cast<std::string>(error));
    }

    // Under the interpreter lock: if the holder holds a callable, calls it with the new objects
    // that `make` returns (an array, in argument order). The objects and the reference to the
    // callable are released before the lock, so a concurrent "Register" never releases a
    // running callable and every share of an SDK object that the module drops is dropped with
    // the lock held (where DropShare decides whether to release it). When the callable raises,
    // the exception is reported as unraisable in the name of `place` (a line prefix or a name).
    template <class Holder, class Make>
    void CallStored(Holder& holder, const char* place, Make make)
    {
        const CInterpreterLock lock;
        try
        {
            const py::object callable = holder.Callable();
            if (!callable)
                return;
            const auto objects = make();
            PyObject* arguments[std::tuple_size<decltype(objects)>::value];
            for (size_t i = 0; i < objects.size(); ++i)
                arguments[i] = objects[i].ptr();
            const auto result = py::reinterpret_steal<py::object>(
                PyObject_Vectorcall(callable.ptr(), arguments, objects.size(), nullptr));
            if (!result)
                throw py::error_already_set();
        }
        catch (py::error_already_set& e)
        {
            e.discard_as_unraisable(Context(place).c_str());
        }
        catch (const std::exception& e)
        {
            PyErr_SetString(PyExc_RuntimeError, e.what());
            PyErr_WriteUnraisable(py::str(Context(place)).ptr());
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
            CallStored(Traits::Holder(), Traits::kPrefix, [&] {
                py::object value = ErrorObject(error);
                py::object frameObject = NewObject<typename StreamPy::FrameWrapper>(std::move(frame));
                py::object streamObject = NewObject<StreamPy>(std::move(stream));
                return std::array<py::object, 3>{std::move(streamObject), std::move(frameObject), std::move(value)};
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
