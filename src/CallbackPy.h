// Python callables called from the SDK's threads: "Register" on the stream classes that
// deliver frames, and the static callback that the SDK calls for each frame.
//
// Each stream class registers one static function with its SDK stream (bound to that stream, so
// that a delivery knows whose it is) and keeps the Python callable in its class's holder
// (CallbackHolders.h): registering on any object of a class replaces the callable for all objects
// of that class. A kind is one row of StreamKinds.h.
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

#include "BindingInternals.h"

#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "CallbackHolders.h"
#include "ClassPy.h"
#include "GuardedCall.h"
#include "InterpreterGate.h"
#include "StreamKinds.h"
#include "StreamPy.h"
#include "ZelErrorPy.h"
#include "ZelException.h"

namespace ZelPy
{
    namespace py = pybind11;

    // The kinds that deliver frames to a callable, as their rows (StreamKinds.h) give them, with
    // their holder.
    template <class StreamPy>
    struct CallbackTraits : StreamKind<StreamPy>
    {
        static_assert(StreamKind<StreamPy>::kPrefix != nullptr, "the kind has no callback");
        // Whether the static callback reports a missing callable or frame on standard output.
        static constexpr bool kWritesLines = true;
        static auto& Holder() { return gCallbackHolder<StreamPy>; }
    };

    // The sensor's connection-state callback, which writes nothing.
    template <>
    struct CallbackTraits<CZelSensorPy>
    {
        static constexpr const char* kPrefix = "CZelSensorPy::CallBack";
        static constexpr bool kWritesLines = false;
        static auto& Holder() { return gCallbackHolder<CZelSensorPy>; }
    };

    // The holder's function type of a stream class: (stream, frame, error value).
    template <class StreamPy>
    using StreamCallable = typename std::remove_reference_t<decltype(CallbackTraits<StreamPy>::Holder())>::Function;

    // The file and line that the exceptions raised by a class's "Register" name: where the
    // kind's source registers its shared operations (ZEL_HERE at its call of DefSharedOperations).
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

    // The error value a callable receives, holding the SDK's code and text (the text copied
    // once). Under the interpreter lock.
    inline py::object ErrorObject(const ZelDev::CZelError& error)
    {
        return Internals::NewObject<CZelErrorPy>(static_cast<ZelDev::EErrorCodeExt>(static_cast<int>(error)),
                                                 static_cast<std::string>(error));
    }

    // Under the interpreter lock: if the holder holds a callable, calls it, in a delivery of the
    // SDK object `device` (CDelivery), with the new objects that `make` returns (an array, in
    // argument order). The objects and the reference to the callable are released before the lock,
    // so a concurrent "Register" never releases a running callable. The new stream or sensor
    // object's share is dropped there, with the lock held, but never as the last one: the static
    // callback keeps a share of its own (CKeptShare) until after the lock is let go of, so
    // DropShares keeps the lock for it. When the callable raises, the exception is reported as
    // unraisable, its object being `place` (the class's line prefix) without its trailing
    // separator: "CDepthStreamPy::CallBack".
    template <class Holder, class Make>
    void CallStored(Holder& holder, const void* device, const char* place, Make make)
    {
        const CInterpreterLock lock;
        try
        {
            // A "Register" on `device` made by the callable knows it runs inside the delivery.
            const CDelivery delivery(device);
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
            ZelPy::SetError(PyExc_RuntimeError, e.what());
            PyErr_WriteUnraisable(py::str(Context(place)).ptr());
        }
    }

    // The second object a callable receives: the frame object of a stream class, the connection
    // state of the sensor. Under the interpreter lock.
    template <class Owner, class Frame>
    py::object SecondObject(std::shared_ptr<const Frame>& frame)
    {
        return Internals::NewObject<typename StreamKind<Owner>::FramePy>(std::move(frame));
    }
    template <class Owner>
    py::object SecondObject(ZelDev::EConnectionState state)
    {
        return py::cast(state);
    }

    // The static callback of a class that keeps a callable: registered with the SDK streams of a
    // stream class, or with the SDK sensors. `device` is the SDK object it is registered with,
    // whose delivery this is; `owner` is the handle the device passes (that object, as a rule).
    template <class Owner, class SdkOwner, class Second>
    void CallBack(const void* device, std::shared_ptr<SdkOwner> owner, Second second, ZelDev::CZelError error) noexcept
    {
        using Traits = CallbackTraits<Owner>;
        const CInterpreterEntry entry;
        if (!entry)
            return;
        try
        {
            if (Traits::Holder().Empty())
            {
                if constexpr (Traits::kWritesLines)
                    WriteLine(std::string(Traits::kPrefix) + "empty callback");
                return;
            }
            if constexpr (Traits::kWritesLines)
            {
                if (!second)
                    WriteLine(std::string(Traits::kPrefix) + "empty frame. Error " +
                              std::to_string(static_cast<int>(error)));
            }
            // Kept until the lock is let go of: the new object's share is then never the last one
            // dropped under the lock, and dropping it costs no hand-over of the lock.
            const CKeptShare kept(owner);
            CallStored(Traits::Holder(), device, Traits::kPrefix, [&] {
                py::object value = ErrorObject(error);
                py::object secondObject = SecondObject<Owner>(second);
                py::object ownerObject = Internals::NewObject<Owner>(std::move(owner));
                return std::array<py::object, 3>{std::move(ownerObject), std::move(secondObject), std::move(value)};
            });
        }
        catch (...)
        {
            // Nothing may reach the SDK's thread.
        }
    }

    // What the device `device` is handed: the static callback, bound to it.
    template <class Owner, class SdkOwner, class Second>
    auto StaticCallBack(const void* device)
    {
        return [device](std::shared_ptr<SdkOwner> owner, Second second, ZelDev::CZelError error) {
            CallBack<Owner, SdkOwner, Second>(device, std::move(owner), std::move(second), std::move(error));
        };
    }

    // The static callback of a stream class, for the SDK stream `device`.
    template <class StreamPy>
    auto StreamCallBack(const void* device)
    {
        return StaticCallBack<StreamPy, typename StreamKind<StreamPy>::SdkStream,
                              std::shared_ptr<const typename StreamKind<StreamPy>::SdkFrame>>(device);
    }

    // "Register" of a stream class (see CallbackTraits for what differs between the kinds): the
    // holder's registration step (CallbackHolders.h), which asks the SDK with the interpreter lock
    // released (the SDK waits for a callback in flight, which may be waiting for the lock).
    template <class StreamPy>
    auto RegisterStreamCallback(StreamPy& self, StreamCallable<StreamPy> callback, SourcePlace place)
        -> std::conditional_t<CallbackTraits<StreamPy>::kRefusal == ERefusal::eReturn, CZelErrorPy, void>
    {
        using Traits = CallbackTraits<StreamPy>;
        using Stream = typename StreamKind<StreamPy>::SdkStream;
        constexpr bool returns = Traits::kRefusal == ERefusal::eReturn;

        const std::shared_ptr<Stream>& handle = self.Handle();
        if (!handle)
        {
            const int code = ZelDev::eServiceNotInitaliazed;
            if constexpr (returns)
                return CZelErrorPy(ZelDev::eServiceNotInitaliazed, NotInitialisedText<StreamPy>());
            else
                Raise(place, code, "eServiceNotInitaliazed", NotInitialisedText<StreamPy>());
        }

        const bool registering = static_cast<bool>(callback);
        const ZelDev::CZelError result = Traits::Holder().Register(
            handle.get(), std::move(callback), {EAsk::Nothing, ERefusedUnregistration::ClearsHolder},
            [&handle](EAsk asked) {
                typename Stream::CallbackFunction function;
                if (asked == EAsk::Callback)
                    function = StreamCallBack<StreamPy>(handle.get());
                return handle->Register(std::move(function), 0);
            },
            [&](const ZelDev::CZelError& answer) {
                if constexpr (!returns)
                {
                    const bool refused = static_cast<int>(answer) != 0;
                    if (refused && (registering || Traits::kRefusal == ERefusal::eRaiseAlsoOnUnregister))
                        Raise(place, static_cast<int>(answer), "err", static_cast<std::string>(answer));
                }
            });
        if constexpr (returns)
            return CZelErrorPy(result);
    }

    // Registers "Register" on a stream class; its exceptions name `place` as the file and line
    // that raised.
    template <class StreamPy, class... Options>
    void DefRegister(ZelPy::Class<StreamPy, Options...>& cls, SourcePlace place)
    {
        cls.def("Register", [place](StreamPy& self, StreamCallable<StreamPy> callback) {
            return RegisterStreamCallback<StreamPy>(self, std::move(callback), place);
        });
    }

    // The operations of a kind that stand among the shared ones, each registering its own in the
    // order of the class's block.
    template <class StreamPy>
    struct OwnOperations
    {
        using Hook = std::function<void(ZelPy::Class<StreamPy>&)>;

        // "__init__"(SDK stream handle) beside "__init__"().
        bool withHandle = true;
        // "Init"() without arguments.
        bool sharedInit = true;
        // Registered before "Start", before "GetFrame" and before "Register".
        Hook beforeStart;
        Hook beforeGetFrame;
        Hook beforeRegister;
    };

    // Registers the shared operations of a kind in their order: the constructors, "Init"(),
    // "Start" to "ChannelID", and for a kind that delivers frames "GetFrame" and "Register"; the
    // kind's own operations that stand among them come from `own`. `place` is where the kind's
    // registration stands.
    template <class StreamPy>
    ZelPy::Class<StreamPy>& DefSharedOperations(StreamClass<StreamPy>& stream, SourcePlace place,
                                                const OwnOperations<StreamPy>& own = {})
    {
        ZelPy::Class<StreamPy>& cls = stream.Class();
        const auto run = [&cls](const typename OwnOperations<StreamPy>::Hook& hook) {
            if (hook)
                hook(cls);
        };
        stream.Constructors(own.withHandle);
        if (own.sharedInit)
            stream.Init();
        run(own.beforeStart);
        stream.Common();
        if constexpr (StreamPy::kDeliversFrames)
        {
            run(own.beforeGetFrame);
            stream.GetFrame();
            run(own.beforeRegister);
            if constexpr (StreamKind<StreamPy>::kPrefix != nullptr)
                DefRegister(cls, place);
        }
        return cls;
    }
}
