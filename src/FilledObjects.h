// The operations that fill the caller's objects with what the device writes (the sensor's Init
// with records and Start with channel sizes, the SLAM stream's Init with its record, the
// point-cloud stream's Init with its voxel filter, the sensor's inject operations): the device works on copies with the interpreter lock released, and what it
// changed is then written into the objects. Two rules make that agree with calls made one after
// the other, as Python calls under the interpreter lock are:
//   - Two such calls that fill one object take effect in one order: a call takes its objects
//     (CFill) before it copies them and holds them until its write-back is done, so the second
//     call hands the device what the first one wrote, and its write-back comes last.
//   - Only what the device changed is written back (WriteChanged): a field that the device left
//     as it was handed keeps what another thread wrote meanwhile, and a call the device refused
//     writes back only what the device wrote before refusing.
#pragma once

#include "BindingInternals.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "GuardedCall.h"
#include "InterpreterGate.h"
#include "ZelRecords.h"

namespace ZelPy
{
    // --- field-wise write-back ---------------------------------------------------------------------

    // The fields of the records that the device fills, each of them: a field left out would never
    // be written back. A field that is itself such a record is written back field by field.
    template <class Record>
    struct FieldsOf;

    template <>
    struct FieldsOf<ZelDev::CDeviceParamsExt>
    {
        using Base = ZelDev::CDeviceParams;
        using Ext = ZelDev::CDeviceParamsExt;
        static constexpr auto kAll = std::make_tuple(
            &Base::GraphXmlPath, &Base::SensorRes, &Base::FPS, &Base::ConfigPath, &Base::UartPortName,
            &Ext::SimulationMode, &Ext::SimulationInputFolder, &Ext::CalibrationDirName, &Ext::InjectionType,
            &Ext::IsCalibrationMode, &Ext::BootPath, &Ext::HwGraphXmlPath);
    };

    template <>
    struct FieldsOf<ZelDev::CCnnLoadParams>
    {
        using R = ZelDev::CCnnLoadParams;
        static constexpr auto kAll = std::make_tuple(
            &R::NetworkID, &R::NetworkFilename, &R::CnnNetworkEngineType, &R::CnnInputImageRawScale,
            &R::CnnChannelSwap, &R::CnnResultsFormat, &R::CnnNetType, &R::BitAccuracy, &R::DdrWorkspaceSize,
            &R::InternalWorkspaceSize, &R::Version, &R::PipeDepth, &R::ProcesssingFlags);
    };

    template <>
    struct FieldsOf<ZelDev::Slam::CTransformationsParams>
    {
        using R = ZelDev::Slam::CTransformationsParams;
        static constexpr auto kAll =
            std::make_tuple(&R::CameraSystem, &R::CameraToModule, &R::ModuleToBody, &R::Body0ToWorld);
    };

    template <>
    struct FieldsOf<ZelDev::CVoxelFilterParams>
    {
        using R = ZelDev::CVoxelFilterParams;
        static constexpr auto kAll =
            std::make_tuple(&R::MaxDepth, &R::VoxelLeafSizeX, &R::VoxelLeafSizeY, &R::VoxelLeafSizeZ);
    };

    // The records of the hardware description's entries.
    template <>
    struct FieldsOf<ZelDev::CChannelControlParams>
    {
        using R = ZelDev::CChannelControlParams;
        static constexpr auto kAll = std::make_tuple(&R::SensorRes, &R::FPS, &R::ChunkSize, &R::InterleaveMode,
                                                     &R::SelectedImageFormat, &R::AvailableImageFormats);
    };

    template <>
    struct FieldsOf<ZelDev::CHwChannel>
    {
        using R = ZelDev::CHwChannel;
        static constexpr auto kAll =
            std::make_tuple(&R::Type, &R::Id, &R::ControlParams, &R::SensorsID, &R::InjectorsID);
    };

    template <>
    struct FieldsOf<ZelDev::CSensorParams>
    {
        using R = ZelDev::CSensorParams;
        static constexpr auto kAll = std::make_tuple(&R::Id, &R::LensType, &R::Model, &R::Role, &R::SupportHistogram,
                                                     &R::ConnectedChannels);
    };

    template <>
    struct FieldsOf<ZelDev::CInjectorParams>
    {
        using R = ZelDev::CInjectorParams;
        static constexpr auto kAll = std::make_tuple(&R::StreamerName, &R::ConnectedChannels, &R::Reserved);
    };

    template <class T, class = void>
    struct HasFields : std::false_type
    {
    };
    template <class T>
    struct HasFields<T, std::void_t<decltype(FieldsOf<T>::kAll)>> : std::true_type
    {
    };

    template <class T>
    struct IsSequence : std::false_type
    {
    };
    template <class T, class A>
    struct IsSequence<std::vector<T, A>> : std::true_type
    {
    };
    template <class T, size_t N>
    struct IsSequence<std::array<T, N>> : std::true_type
    {
    };

    // Whether the device left a value as it was handed. Numbers compare by their bits: a NaN left
    // alone is unchanged, and a zero whose sign the device turned is changed.
    template <class T>
    bool Same(const T& a, const T& b)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        else if constexpr (IsSequence<T>::value)
        {
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!Same(a[i], b[i]))
                    return false;
            return true;
        }
        else
            return a == b;
    }

    // Writes into `held` what the device changed: each field in which `filled` (the copy as the
    // device left it) differs from `handed` (the copy as it was handed to the device). The other
    // fields of `held` keep what they hold now. A container field is assigned whole, in place.
    template <class Record>
    void WriteChanged(Record& held, const Record& handed, const Record& filled)
    {
        if constexpr (HasFields<Record>::value)
            std::apply([&](auto... field) { (WriteChanged(held.*field, handed.*field, filled.*field), ...); },
                       FieldsOf<Record>::kAll);
        else if (!Same(handed, filled))
            held = filled;
    }

    // The same for records handed to the device together, each in its place.
    template <class... Records, size_t... I>
    void WriteEachChanged(std::tuple<Records&...> held, const std::tuple<Records...>& handed,
                          const std::tuple<Records...>& filled, std::index_sequence<I...>)
    {
        (WriteChanged(std::get<I>(held), std::get<I>(handed), std::get<I>(filled)), ...);
    }

    template <class... Records>
    void WriteEachChanged(std::tuple<Records&...> held, const std::tuple<Records...>& handed,
                          const std::tuple<Records...>& filled)
    {
        WriteEachChanged(held, handed, filled, std::index_sequence_for<Records...>());
    }

    // --- the objects a call fills ------------------------------------------------------------------

    // The objects that one call fills, taken for the call: by address, in a table of the whole
    // process. A call takes all of its objects at once, or waits (with the interpreter lock
    // released) until none of them is taken; so two calls whose objects overlap never wait for
    // each other in a circle. Taking free objects costs one short lock of the table, with the
    // interpreter lock kept.
    //
    // Python code that runs while a call holds its objects may fill them too:
    //   - a callback on the device's thread, or another Python thread, waits until the call has
    //     written back (the device's operations that fill objects do not wait for a callback).
    //   - a signal handler runs on the thread of the call itself, once the device has answered: the
    //     call has written back and let go of its objects by then, unless its write-back waits
    //     for the handlers (the inject operations, EWriteBack::AfterHandlers); a call of the
    //     handler that needs them then completes the interrupted call's write-back first (so its
    //     own comes second, as its device call did). A handler that waits for another thread
    //     filling those objects waits for ever: that thread waits for the interrupted call.
    // Made and used with the interpreter lock held.
    class CFill
    {
    public:
        static constexpr size_t kMostObjects = 3;

        template <class... Objects>
        explicit CFill(const Objects&... objects)
            : mObjects{{static_cast<const void*>(&objects)...}}, mCount(sizeof...(Objects))
        {
            static_assert(sizeof...(Objects) >= 1 && sizeof...(Objects) <= kMostObjects, "one to three objects");
            Take();
        }
        ~CFill() { Release(); }
        CFill(const CFill&) = delete;
        CFill& operator=(const CFill&) = delete;

        // When the write-back is made: before the operation raises its failure (what the device
        // wrote stands, also when it refused or a signal handler raises), or once the signal
        // handlers have run without raising (the operation's result is taken only then).
        enum class EWriteBack
        {
            BeforeRaising,
            AfterHandlers,
        };

        // Runs the device call `call` on the copies with the interpreter lock released
        // (WithoutGil), then `writeBack(answer)`, which writes what the device changed into the
        // objects and must not raise, and `raise(answer)`, which raises the operation's failure.
        // The objects are let go of once written back (or, if the write-back never comes, when
        // this object ends).
        template <class Call, class WriteBack, class Raise>
        void Run(Call&& call, WriteBack&& writeBack, Raise&& raise, EWriteBack when)
        {
            using Answer = std::decay_t<decltype(call())>;
            std::optional<Answer> answer;
            auto due = [&] { writeBack(std::as_const(*answer)); };
            mWriteBack = [](void* context) { (*static_cast<decltype(due)*>(context))(); };
            mContext = &due;
            WithoutGil(
                [&] {
                    answer.emplace(call());
                    // Read only by this thread (by a signal handler's call on it).
                    mAnswered = true;
                    return *answer;
                },
                [&](const Answer& result) {
                    if (when == EWriteBack::BeforeRaising)
                        Complete();
                    raise(result);
                });
            Complete();
        }

    private:
        struct Table
        {
            std::mutex mutex;
            std::condition_variable freed;
            std::vector<std::pair<const void*, CFill*>> taken;
        };

        // Never destroyed: a thread may still wait in it while the process runs its static
        // destructors.
        static Table& TheTable()
        {
            static Table* const table = new Table;
            return *table;
        }

        // The call holding one of this call's objects, one of this thread's first (nullptr: all
        // are free). Under the table's lock.
        CFill* HolderOf(const Table& table) const
        {
            CFill* holder = nullptr;
            for (const auto& [object, fill] : table.taken)
                for (size_t i = 0; i < mCount; ++i)
                    if (object == mObjects[i] && (!holder || fill->mThread == std::this_thread::get_id()))
                        holder = fill;
            return holder;
        }

        void Enter(Table& table)
        {
            for (size_t i = 0; i < mCount; ++i)
                table.taken.emplace_back(mObjects[i], this);
            mThread = std::this_thread::get_id();
            mHeld = true;
        }

        void Take()
        {
            Table& table = TheTable();
            {
                std::unique_lock<std::mutex> lock(table.mutex);
                for (CFill* holder = HolderOf(table); holder; holder = HolderOf(table))
                {
                    if (holder->mThread != std::this_thread::get_id())
                        break;
                    // A call of this thread, interrupted by the signal handler that makes this
                    // one: its device has answered, so its write-back comes first.
                    if (!holder->mAnswered)
                        throw std::runtime_error(
                            "an object passed is being filled by an operation of this thread that waits for the "
                            "device");
                    lock.unlock();
                    holder->Complete();
                    lock.lock();
                }
                if (!HolderOf(table))
                {
                    Enter(table);
                    return;
                }
            }
            // Held by other threads, whose write-backs need the interpreter lock.
            const CGilRelease release;
            std::unique_lock<std::mutex> lock(table.mutex);
            table.freed.wait(lock, [&] { return HolderOf(table) == nullptr; });
            Enter(table);
        }

        void Release() noexcept
        {
            if (!mHeld)
                return;
            Table& table = TheTable();
            {
                const std::lock_guard<std::mutex> lock(table.mutex);
                auto& taken = table.taken;
                for (auto it = taken.begin(); it != taken.end();)
                    it = it->second == this ? taken.erase(it) : std::next(it);
                mHeld = false;
            }
            table.freed.notify_all();
        }

        // Writes back once, if the device has answered, and lets go of the objects.
        void Complete()
        {
            if (!mAnswered || !mHeld)
                return;
            struct ReleaseAtEnd
            {
                CFill& fill;
                ~ReleaseAtEnd() { fill.Release(); }
            } releaseAtEnd{*this};
            mWriteBack(mContext);
        }

        const std::array<const void*, kMostObjects> mObjects;
        const size_t mCount;
        std::thread::id mThread;
        bool mHeld = false;
        bool mAnswered = false;
        void (*mWriteBack)(void*) = nullptr;
        void* mContext = nullptr;
    };
    // The pattern of an operation that fills one record: the device works on a copy of `record`
    // (`call(copy)`, with the interpreter lock released), the fields it changed are written back
    // (also when it refused, and before a signal handler's exception), and `check(answer)` then
    // raises the operation's failure.
    template <class Record, class Call, class Check>
    void FillRecord(Record& record, Call call, Check check)
    {
        CFill fill(record);
        const Record handed = record;
        Record copy = handed;
        fill.Run([&] { return call(copy); }, [&](const auto&) { WriteChanged(record, handed, copy); },
                 [&](const auto& answer) { check(answer); }, CFill::EWriteBack::BeforeRaising);
    }
}
