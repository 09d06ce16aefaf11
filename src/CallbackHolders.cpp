#include "BindingInternals.h"

#include "CallbackHolders.h"

#include "InterpreterGate.h"
#include "StreamsPy.h"
#include "ZelSensorPy.h"

namespace py = pybind11;

namespace ZelPy
{
    void CRegistrations::Enter(CEntry& entry, bool inside)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        entry.mEntered = true;
        if (inside && (mTaken || mInside != 0))
        {
            entry.mInside = true;
            ++mInside;
            return;
        }
        // Also after the registrations from inside a call that are still under way: they are
        // later than the turn they were made in, and earlier than this one.
        mChanged.wait(lock, [this] { return !mTaken && mInside == 0; });
        mTaken = true;
        mTurnDevice = entry.mDevice;
        mOvertaken = false;
        mInsideOnTurnDevice.reset();
    }

    std::optional<bool> CRegistrations::Answered(CEntry& entry, bool accepted)
    {
        if (entry.mInside)
            return std::nullopt;
        std::unique_lock<std::mutex> lock(mMutex);
        // They end without waiting for this thread: each waits at most for a call of the callable.
        mChanged.wait(lock, [this] { return mInside == 0; });
        const std::optional<bool> inside = std::exchange(mInsideOnTurnDevice, std::nullopt);
        if (!accepted || !inside || *inside == entry.mRegistering)
            return std::nullopt;
        entry.mRegistering = *inside;
        return inside;
    }

    bool CRegistrations::Leave(CEntry& entry, bool changes, bool accepted)
    {
        entry.mEntered = false;
        if (entry.mInside)
        {
            if (mTaken && changes)
                mOvertaken = true;
            if (mTaken && accepted && entry.mDevice == mTurnDevice)
                mInsideOnTurnDevice = entry.mRegistering;
            --mInside;
            mChanged.notify_all();
            return changes;
        }
        mTaken = false;
        mChanged.notify_all();
        return changes && !mOvertaken;
    }

    void CRegistrations::Abandon(CEntry& entry)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        Leave(entry, false, false);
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
        py::module_::import("atexit").attr("register")(py::cpp_function(&CloseCallbacks));
    }
}
