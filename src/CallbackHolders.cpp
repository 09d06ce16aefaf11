/*
 * Implements the per-object registration orders that CRegistrations keeps and the exit hook that
 * empties every callback holder. Join and Part create and remove an order as entries come and go;
 * an entry's Enter, Answered and Leave run in that order and decide who waits and what the holder
 * ends up showing.
 */
#include "BindingInternals.h"

#include "CallbackHolders.h"

#include "InterpreterGate.h"
#include "StreamsPy.h"
#include "ZelSensorPy.h"

namespace py = pybind11;

namespace ZelPy
{
    CRegistrations::COrder& CRegistrations::Join(const void* device)
    {
        const std::lock_guard<std::mutex> lock(mTableMutex);
        // operator[] creates the order on the first join; unordered_map references survive later
        // inserts, so the entry may keep this one until Part erases it.
        COrder& order = mOrders[device];
        ++order.entries;
        return order;
    }

    void CRegistrations::Part(const void* device)
    {
        const std::lock_guard<std::mutex> lock(mTableMutex);
        const auto found = mOrders.find(device);
        if (--found->second.entries == 0)
            mOrders.erase(found);
    }

    void CRegistrations::CEntry::Enter()
    {
        COrder& order = mRegistrations.Join(mDevice);
        mOrder = &order;
        std::unique_lock<std::mutex> lock(order.mutex);
        // Waiting here could deadlock, since the turn's holder may be waiting in the device for
        // the very delivery this thread is inside.
        if (CDelivery::Inside(mDevice) && (order.turn == ETurn::Taken || order.later != 0))
        {
            mRole = ERole::Later;
            ++order.later;
            return;
        }
        // Also after the later registrations still under way: they are later than the turn they
        // were made in, and earlier than this one.
        order.changed.wait(lock, [&] { return order.turn == ETurn::Free && order.later == 0; });
        order.turn = ETurn::Taken;
        order.holder = EHolder::AsBefore;
        // A new turn must not see what an earlier turn's later registrations accepted.
        order.laterAccepted.reset();
    }

    CRegistrations::CEntry::ENext CRegistrations::CEntry::Answered(EAnswer answer)
    {
        mAnswer = answer;
        if (mRole == ERole::Later)
            return ENext::Mirror;
        COrder& order = *mOrder;
        std::unique_lock<std::mutex> lock(order.mutex);
        order.changed.wait(lock, [&] { return order.later == 0; });
        const std::optional<EAsk> later = std::exchange(order.laterAccepted, std::nullopt);
        // Example: the turn asked Callback and was accepted, and the last later one asked Nothing
        // and was accepted; mAsks becomes Nothing and the device is asked again.
        if (answer == EAnswer::Refused || !later || *later == mAsks)
            return ENext::Mirror;
        mAsks = *later;
        return ENext::AskAgain;
    }

    EChange CRegistrations::CEntry::Leave(EChange change)
    {
        COrder& order = *std::exchange(mOrder, nullptr);
        EChange shown = change;
        {
            const std::lock_guard<std::mutex> lock(order.mutex);
            if (mRole == ERole::Later)
            {
                // Marks that the holder now shows this later change, so the turn's own change is
                // not applied over it.
                if (order.turn == ETurn::Taken && change == EChange::Takes)
                    order.holder = EHolder::Later;
                if (order.turn == ETurn::Taken && mAnswer == EAnswer::Accepted)
                    order.laterAccepted = mAsks;
                --order.later;
            }
            else
            {
                if (order.holder == EHolder::Later)
                    shown = EChange::None;
                order.turn = ETurn::Free;
            }
            order.changed.notify_all();
        }
        // Done after order.mutex is released, because Part may erase and destroy the order.
        mRegistrations.Part(mDevice);
        return shown;
    }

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
        // Registered through atexit so the holders are emptied while the interpreter can still
        // release their callables.
        py::module_::import("atexit").attr("register")(py::cpp_function(&CloseCallbacks));
    }
}
