// The process-wide holders of the Python callables registered on each stream class and on the
// sensor, and the registration step that keeps a holder in agreement with the device.
//
// The interpreter lock guards the stored functions. Copying or destroying a function that holds a
// Python callable touches reference counts (and re-enters the interpreter lock, which never waits
// for a thread that already holds it), so both happen only with the lock held.
//
// Registrations on one holder take effect in one order, on the device and in the holder alike
// (CRegistrations): each asks the device and makes the holder show the answer in a turn of its
// own, waited for without the interpreter lock. The one exception is a registration made from
// inside a call of the holder's callable (on the device's thread) while another registration is
// under way: that one may be waiting in the device for this very call to end, so the registration
// from inside the call does not wait for its turn. It is taken as the later of the two: the holder
// keeps its callable, and if the device may have taken the two the other way round (they were
// made on one SDK object and asked for different things), the registration whose turn it is asks
// the device again for what the later one asked, before the holder shows the outcome. (The
// simulated device replaces the callback before it waits for the call in flight, so it takes the
// registration from inside the call last anyway.)
#pragma once

#include "BindingInternals.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "GuardedCall.h"
#include "StreamKinds.h"
#include "ZelEnums.h"
#include "ZelErrorPy.h"

class CZelSensorPy;

namespace ZelPy
{
    // The order of the registrations on one holder (see above). Its turns are waited for without the
    // interpreter lock, which no turn holds while it waits for the device.
    class CRegistrations
    {
    public:
        // One registration under way.
        class CEntry
        {
        public:
            CEntry(CRegistrations& registrations, const void* device, bool registering)
                : mRegistrations(registrations), mDevice(device), mRegistering(registering)
            {
            }
            // A registration that never reached its mirroring (the interpreter exits meanwhile,
            // say) leaves its place all the same.
            ~CEntry()
            {
                if (mEntered)
                    mRegistrations.Abandon(*this);
            }
            CEntry(const CEntry&) = delete;
            CEntry& operator=(const CEntry&) = delete;

        private:
            friend class CRegistrations;
            CRegistrations& mRegistrations;
            const void* const mDevice;
            // What the device is to hold for this registration: the static callback or nothing.
            bool mRegistering;
            bool mEntered = false;
            // Made from inside a call of the holder's callable while another registration was
            // under way: it has no turn of its own.
            bool mInside = false;
        };

        // Marks, on the thread that makes it, a call of the holder's callable. Made and destroyed
        // in nested order on one thread.
        class CDelivery
        {
        public:
            explicit CDelivery(const CRegistrations& registrations)
                : mRegistrations(&registrations), mOuter(tInnermost)
            {
                tInnermost = this;
            }
            ~CDelivery() { tInnermost = mOuter; }
            CDelivery(const CDelivery&) = delete;
            CDelivery& operator=(const CDelivery&) = delete;

            // Whether this thread is inside a call of the callable of the holder `registrations` orders.
            static bool Inside(const CRegistrations& registrations)
            {
                for (const CDelivery* call = tInnermost; call != nullptr; call = call->mOuter)
                    if (call->mRegistrations == &registrations)
                        return true;
                return false;
            }

        private:
            const CRegistrations* const mRegistrations;
            const CDelivery* const mOuter;
            static inline thread_local const CDelivery* tInnermost = nullptr;
        };

        CRegistrations() = default;
        CRegistrations(const CRegistrations&) = delete;
        CRegistrations& operator=(const CRegistrations&) = delete;

        // Before the device is asked, without the interpreter lock: waits for the entry's turn,
        // unless the registration is made from inside a call of the callable (`inside`) while
        // another one is under way.
        void Enter(CEntry& entry, bool inside);

        // Once the device has answered the entry's registration (`accepted`), without the
        // interpreter lock: waits until no registration from inside a call is still under way,
        // and gives what the device must be asked again for (true: the static callback, false:
        // nothing) when such a registration, accepted on the same SDK object, asked for the
        // other, since the device may have taken the two in either order. Called again with the
        // answer to that, until it gives nothing.
        std::optional<bool> Answered(CEntry& entry, bool accepted);

        // With the interpreter lock, once the device has answered: runs `show` (the holder takes the
        // registration's change) unless the registration has no change to make (`changes`) or a
        // later one has made its change already, and ends the entry's turn. `accepted`: whether
        // the device took it.
        template <class Show>
        void Mirror(CEntry& entry, bool changes, bool accepted, Show show)
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            if (Leave(entry, changes, accepted))
                show();
        }

    private:
        // Ends the entry's part, under mMutex; whether the holder takes its change.
        bool Leave(CEntry& entry, bool changes, bool accepted);
        void Abandon(CEntry& entry);

        std::mutex mMutex;
        std::condition_variable mChanged;
        // A registration holds the turn.
        bool mTaken = false;
        // The SDK object that the turn's registration is made on.
        const void* mTurnDevice = nullptr;
        // Registrations from inside a call, under way.
        int mInside = 0;
        // During the turn: one of them has changed the holder already.
        bool mOvertaken = false;
        // During the turn: what the last of them that the device accepted on the turn's SDK object
        // asked it for.
        std::optional<bool> mInsideOnTurnDevice;
    };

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
        void Set(Function function) { Swap(function); }

        // How a class's "Register" treats the device and the holder.
        struct Rules
        {
            // The holder is cleared by an unregistration that the device refused.
            bool clearsWhenRefused;
            // The device keeps the static callback, which finds the holder empty, when the holder
            // is cleared.
            bool deviceKeepsCallback;
        };

        // The registration step of the class's "Register": asks the device to register the static
        // callback (`function` not empty, or the device keeps it) or nothing, by
        // `ask(withCallback)` made without the interpreter lock, and makes the holder show the
        // answer, in one order with the other registrations on this holder. The holder takes
        // `function` when the device accepted, and is cleared by an unregistration that the device
        // refused when the rules say so. `check(answer)` then raises the operation's failure. The
        // function replaced is let go of after the signal handlers have run (WithoutGil). `device`
        // is the SDK object registered on. Under the interpreter lock; returns the device's answer.
        template <class Ask, class Check>
        ZelDev::CZelError Register(const void* device, Function function, Rules rules, Ask ask, Check check)
        {
            const bool registering = static_cast<bool>(function);
            const bool inside = CRegistrations::CDelivery::Inside(mRegistrations);
            CRegistrations::CEntry entry(mRegistrations, device, registering || rules.deviceKeepsCallback);
            const auto accepted = [](const ZelDev::CZelError& answer) { return static_cast<int>(answer) == 0; };
            return WithoutGil(
                [&] {
                    mRegistrations.Enter(entry, inside);
                    const ZelDev::CZelError answer = ask(registering || rules.deviceKeepsCallback);
                    bool taken = accepted(answer);
                    while (const std::optional<bool> again = mRegistrations.Answered(entry, taken))
                        taken = accepted(ask(*again));
                    return answer;
                },
                [&](const ZelDev::CZelError& answer, CReplaced& replaced) {
                    const bool taken = accepted(answer);
                    mRegistrations.Mirror(entry, taken || (!registering && rules.clearsWhenRefused), taken, [&] {
                        Swap(function);
                        replaced.Keep(std::move(function));
                    });
                    check(answer);
                });
        }

        // Marks a call of the callable on the calling thread (see CRegistrations).
        CRegistrations::CDelivery Delivery() const { return CRegistrations::CDelivery(mRegistrations); }

    private:
        // Stores `function`, which then holds the one replaced. Under the interpreter lock.
        void Swap(Function& function)
        {
            std::swap(mFunction, function);
            mStored.store(static_cast<bool>(mFunction), std::memory_order_release);
        }

        Function mFunction;
        std::atomic<bool> mStored{false};
        mutable CRegistrations mRegistrations;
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
