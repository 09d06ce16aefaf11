// The process-wide holders of the Python callables registered on each stream class and on the
// sensor, and the registration step that keeps a holder in agreement with the device.
//
// The interpreter lock guards the stored functions. Copying or destroying a function that holds a
// Python callable touches reference counts (and re-enters the interpreter lock, which never waits
// for a thread that already holds it), so both happen only with the lock held.
//
// The device makes a registration wait for the delivery in flight on the same SDK object (stream
// or sensor), unless it is made from inside that delivery, and for nothing else. The registrations
// keep to that rule (CRegistrations): each SDK object registered on has an order of its own, and
// a registration waits only for those on the same object. Who waits for whom, on one object:
// - A registration takes the object's turn: it waits, without the interpreter lock, until no
//   other holds the turn and none counted as later (below) is under way; it then asks the device
//   and makes the holder show the answer, and lets go of the turn.
// - One made from inside a delivery of the object's callable while the turn is held (or later
//   ones are under way) never waits: the registration holding the turn may be waiting in the
//   device for that very delivery to end. It counts as later than the turn.
// - The registration holding the turn, once the device has answered, waits until the later ones
//   are done (they wait for nothing: the device lets a registration from inside a delivery of the
//   object through at once, and they mirror with the interpreter lock, which the turn does not
//   hold meanwhile). The holder keeps what a later one put there; and when the device accepted
//   both and the last later one asked for something else, the device may have taken the two the
//   other way round, so the turn's registration asks the device again for what that later one
//   asked, and reports that last answer. (The simulated device replaces the callback before it
//   waits for the delivery in flight, so it takes the later one last anyway.)
// The holder stays one per class. Registrations on different objects commute on the device, so
// the order in which they reach the holder is an order of them all.
#pragma once

#include "BindingInternals.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "GuardedCall.h"
#include "StreamKinds.h"
#include "ZelEnums.h"
#include "ZelErrorPy.h"

class CZelSensorPy;

namespace ZelPy
{
    // What a registration asks the device to hold: the static callback, or nothing.
    enum class EAsk
    {
        Callback,
        Nothing,
    };

    // The device's answer to a registration.
    enum class EAnswer
    {
        Accepted,
        Refused,
    };

    // What a registration does to the holder once the device has answered.
    enum class EChange
    {
        // The holder takes the registration's function (none: it is cleared).
        Takes,
        // The holder stays as it is.
        None,
    };

    // What a refused unregistration does to the holder.
    enum class ERefusedUnregistration
    {
        // It is cleared all the same: the static callback finds it empty.
        ClearsHolder,
        // It keeps its callable.
        KeepsHolder,
    };

    // How a class's "Register" treats the device and the holder when it unregisters.
    struct RegistrationRules
    {
        // What the device is asked for: nothing, or the static callback, which then finds the
        // holder empty.
        EAsk unregistrationAsks;
        ERefusedUnregistration refusedUnregistration;
    };

    // Marks, on the thread that makes it, a delivery of the SDK object `device`: a call of the
    // holder's callable. Made and destroyed in nested order on one thread; it takes no lock.
    class CDelivery
    {
    public:
        explicit CDelivery(const void* device) : mDevice(device), mOuter(tInnermost) { tInnermost = this; }
        ~CDelivery() { tInnermost = mOuter; }
        CDelivery(const CDelivery&) = delete;
        CDelivery& operator=(const CDelivery&) = delete;

        // Whether this thread is inside a delivery of `device`.
        static bool Inside(const void* device)
        {
            for (const CDelivery* call = tInnermost; call != nullptr; call = call->mOuter)
                if (call->mDevice == device)
                    return true;
            return false;
        }

    private:
        const void* const mDevice;
        const CDelivery* const mOuter;
        static inline thread_local const CDelivery* tInnermost = nullptr;
    };

    // The orders of the registrations on one holder, one per SDK object registered on (see
    // above). An object's order exists while registrations on it are under way.
    class CRegistrations
    {
        struct COrder;

    public:
        // One registration under way.
        class CEntry
        {
        public:
            CEntry(CRegistrations& registrations, const void* device, EAsk asks)
                : mRegistrations(registrations), mDevice(device), mAsks(asks)
            {
            }
            // A registration that never reached its mirroring (the interpreter exits meanwhile,
            // say) leaves its place all the same.
            ~CEntry()
            {
                mAnswer = EAnswer::Refused;
                if (mOrder != nullptr)
                    Leave(EChange::None);
            }
            CEntry(const CEntry&) = delete;
            CEntry& operator=(const CEntry&) = delete;

            // What the device is asked for now.
            EAsk Asks() const { return mAsks; }

            // Before the device is asked, without the interpreter lock: takes the object's turn,
            // or counts as later than it.
            void Enter();

            // What comes after the device's answer.
            enum class ENext
            {
                // The device is asked again, for what Asks() gives now.
                AskAgain,
                Mirror,
            };

            // Once the device has answered what Asks() asked, without the interpreter lock.
            ENext Answered(EAnswer answer);

            // With the interpreter lock, once the device has answered for the last time: runs
            // `show` (the holder takes the registration's change) unless it has none or a later
            // registration has changed the holder already, and leaves the order.
            template <class Show>
            void Mirror(EChange change, Show show)
            {
                if (Leave(change) == EChange::Takes)
                    show();
            }

        private:
            // Whether the registration holds the turn or counts as later than it.
            enum class ERole
            {
                Turn,
                Later,
            };

            // Leaves the order; gives what the holder takes of `change`.
            EChange Leave(EChange change);

            CRegistrations& mRegistrations;
            const void* const mDevice;
            EAsk mAsks;
            ERole mRole = ERole::Turn;
            EAnswer mAnswer = EAnswer::Refused;
            // The order, while the registration is in it.
            COrder* mOrder = nullptr;
        };

        CRegistrations() = default;
        CRegistrations(const CRegistrations&) = delete;
        CRegistrations& operator=(const CRegistrations&) = delete;

    private:
        // Whether a registration holds an object's turn.
        enum class ETurn
        {
            Free,
            Taken,
        };

        // What the holder shows during a turn.
        enum class EHolder
        {
            // What it showed when the turn began; the turn's registration shows its own change.
            AsBefore,
            // A later registration's change, which the turn's leaves in place.
            Later,
        };

        // The order of the registrations on one SDK object. Its fields are guarded by its mutex,
        // `entries` by the table's.
        struct COrder
        {
            std::mutex mutex;
            std::condition_variable changed;
            ETurn turn = ETurn::Free;
            // The registrations under way that count as later than the turn.
            int later = 0;
            EHolder holder = EHolder::AsBefore;
            // During the turn: what the last later registration that the device accepted asked for.
            std::optional<EAsk> laterAccepted;
            // The entries in the order; it is removed when the last one leaves.
            int entries = 0;
        };

        COrder& Join(const void* device);
        void Part(const void* device);

        // Guards the table, only while an entry joins or parts: never across a wait or a call of
        // the device.
        std::mutex mTableMutex;
        std::unordered_map<const void*, COrder> mOrders;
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

        // The registration step of the class's "Register": asks the device, by `ask(EAsk)` made
        // without the interpreter lock, for the static callback (`function` not empty) or what the
        // rules ask for when unregistering, and makes the holder show the answer, in the order of
        // the registrations on `device`, the SDK object registered on (CRegistrations). The
        // holder takes `function` when the device accepted, and is cleared by an unregistration
        // that the device refused when the rules say so. `check(answer)` then raises the
        // operation's failure. The device's last answer counts (the registration may have asked
        // it again), and is returned. The function replaced is let go of after the signal
        // handlers have run (WithoutGil). Under the interpreter lock.
        template <class Ask, class Check>
        ZelDev::CZelError Register(const void* device, Function function, RegistrationRules rules, Ask ask, Check check)
        {
            CRegistrations::CEntry entry(mRegistrations, device,
                                         function ? EAsk::Callback : rules.unregistrationAsks);
            return WithoutGil(
                [&] {
                    entry.Enter();
                    ZelDev::CZelError answer = ask(entry.Asks());
                    while (entry.Answered(AnswerOf(answer)) == CRegistrations::CEntry::ENext::AskAgain)
                        answer = ask(entry.Asks());
                    return answer;
                },
                [&](const ZelDev::CZelError& answer, CReplaced& replaced) {
                    entry.Mirror(ChangeOf(function, AnswerOf(answer), rules), [&] {
                        Swap(function);
                        replaced.Keep(std::move(function));
                    });
                    check(answer);
                });
        }

    private:
        static EAnswer AnswerOf(const ZelDev::CZelError& answer)
        {
            return static_cast<int>(answer) == 0 ? EAnswer::Accepted : EAnswer::Refused;
        }

        // What the device's answer does to the holder.
        static EChange ChangeOf(const Function& function, EAnswer answer, RegistrationRules rules)
        {
            if (answer == EAnswer::Accepted)
                return EChange::Takes;
            if (!function && rules.refusedUnregistration == ERefusedUnregistration::ClearsHolder)
                return EChange::Takes;
            return EChange::None;
        }

        // Stores `function`, which then holds the one replaced. Under the interpreter lock.
        void Swap(Function& function)
        {
            std::swap(mFunction, function);
            mStored.store(static_cast<bool>(mFunction), std::memory_order_release);
        }

        Function mFunction;
        std::atomic<bool> mStored{false};
        CRegistrations mRegistrations;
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
