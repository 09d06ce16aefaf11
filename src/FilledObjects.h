// The operations that fill the caller's objects with what the device writes (the sensor's Init
// with records and Start with channel sizes, the SLAM stream's Init with its record, the
// point-cloud stream's Init with its voxel filter, the sensor's inject operations): the device
// works on copies with the interpreter lock released, and what it changed is then written into
// the objects, in the first step after it has answered, before any signal handler runs. Two rules
// make that agree with calls made one after the other, as Python calls under the interpreter
// lock are:
//   - Two such calls that fill one object take effect in one order: a call takes its objects
//     (CFill) before it copies them and holds them until its write-back is done, so the second
//     call hands the device what the first one wrote, and its write-back comes last.
//   - Only what the device changed, and nobody else changed meanwhile, is written back
//     (WriteChanged): a field that the device left as it was handed, or that another thread
//     wrote while the device worked, keeps what the object holds; a call the device refused
//     writes back only what the device wrote before refusing. (What the device writes from
//     nothing it was handed goes in whole: an entry it adds to a hardware description, the
//     channel sizes Start reports.)
#pragma once

#include "BindingInternals.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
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
    // --- the fields of the records that the device fills -------------------------------------------

    // How a field is reached from Python: read and written, read only, or not at all (it is still
    // written back).
    enum class EBinding
    {
        ReadWrite,
        ReadOnly,
        None,
    };

    template <class Owner, class T>
    struct Field
    {
        const char* name;
        T Owner::*member;
        EBinding binding;
    };

    template <class Owner, class T>
    constexpr Field<Owner, T> ReadWrite(const char* name, T Owner::*member)
    {
        return {name, member, EBinding::ReadWrite};
    }
    template <class Owner, class T>
    constexpr Field<Owner, T> ReadOnly(const char* name, T Owner::*member)
    {
        return {name, member, EBinding::ReadOnly};
    }
    template <class Owner, class T>
    constexpr Field<Owner, T> Unbound(const char* name, T Owner::*member)
    {
        return {name, member, EBinding::None};
    }

    // The fields of each record that the device fills, in one table that serves both the record's
    // Python class (RecordsPy.cpp binds each field from it, under its name) and the write-back:
    // a field is bound only by being listed here, and so is never bound without being written
    // back. `kOwn` holds the fields the record declares itself; `Base`, where there is one, the
    // record it derives from, whose fields its Python class inherits. A field that is itself
    // such a record is written back field by field.
    template <class Record>
    struct FieldsOf;

    template <>
    struct FieldsOf<ZelDev::CDeviceParams>
    {
        using R = ZelDev::CDeviceParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadWrite("GraphXmlPath", &R::GraphXmlPath), ReadWrite("SensorRes", &R::SensorRes),
                            ReadWrite("FPS", &R::FPS), Unbound("ConfigPath", &R::ConfigPath),
                            ReadWrite("UartPortName", &R::UartPortName));
    };

    template <>
    struct FieldsOf<ZelDev::CDeviceParamsExt>
    {
        using Base = ZelDev::CDeviceParams;
        using R = ZelDev::CDeviceParamsExt;
        static constexpr auto kOwn = std::make_tuple(
            ReadWrite("SimulationMode", &R::SimulationMode),
            ReadWrite("SimulationInputFolder", &R::SimulationInputFolder),
            ReadWrite("CalibrationDirName", &R::CalibrationDirName), ReadWrite("InjectionType", &R::InjectionType),
            ReadWrite("IsCalibrationMode", &R::IsCalibrationMode), ReadWrite("BootPath", &R::BootPath),
            ReadWrite("HwGraphXmlPath", &R::HwGraphXmlPath));
    };

    template <>
    struct FieldsOf<ZelDev::CCnnLoadParams>
    {
        using R = ZelDev::CCnnLoadParams;
        static constexpr auto kOwn = std::make_tuple(
            ReadWrite("NetworkID", &R::NetworkID), ReadWrite("NetworkFilename", &R::NetworkFilename),
            ReadWrite("CnnNetworkEngineType", &R::CnnNetworkEngineType),
            ReadWrite("CnnInputImageRawScale", &R::CnnInputImageRawScale),
            ReadWrite("CnnChannelSwap", &R::CnnChannelSwap), ReadWrite("CnnResultsFormat", &R::CnnResultsFormat),
            ReadWrite("CnnNetType", &R::CnnNetType), ReadWrite("BitAccuracy", &R::BitAccuracy),
            ReadWrite("DdrWorkspaceSize", &R::DdrWorkspaceSize),
            ReadWrite("InternalWorkspaceSize", &R::InternalWorkspaceSize), ReadWrite("Version", &R::Version),
            ReadWrite("PipeDepth", &R::PipeDepth), ReadWrite("ProcesssingFlags", &R::ProcesssingFlags));
    };

    template <>
    struct FieldsOf<ZelDev::Slam::CTransformationsParams>
    {
        using R = ZelDev::Slam::CTransformationsParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadWrite("CameraSystem", &R::CameraSystem), ReadWrite("CameraToModule", &R::CameraToModule),
                            ReadWrite("ModuleToBody", &R::ModuleToBody), ReadWrite("Body0ToWorld", &R::Body0ToWorld));
    };

    template <>
    struct FieldsOf<ZelDev::CVoxelFilterParams>
    {
        using R = ZelDev::CVoxelFilterParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadWrite("MaxDepth", &R::MaxDepth), ReadWrite("VoxelLeafSizeX", &R::VoxelLeafSizeX),
                            ReadWrite("VoxelLeafSizeY", &R::VoxelLeafSizeY),
                            ReadWrite("VoxelLeafSizeZ", &R::VoxelLeafSizeZ));
    };

    // The records of the hardware description's entries. The entries describe the device: their
    // own fields read only (a channel's control parameters are a record of their own, written
    // through the view).
    template <>
    struct FieldsOf<ZelDev::CChannelControlParams>
    {
        using R = ZelDev::CChannelControlParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadWrite("SensorRes", &R::SensorRes), ReadWrite("FPS", &R::FPS),
                            ReadWrite("ChunkSize", &R::ChunkSize), ReadWrite("InterleaveMode", &R::InterleaveMode),
                            ReadWrite("SelectedImageFormat", &R::SelectedImageFormat),
                            ReadWrite("AvailableImageFormats", &R::AvailableImageFormats));
    };

    template <>
    struct FieldsOf<ZelDev::CHwChannel>
    {
        using R = ZelDev::CHwChannel;
        static constexpr auto kOwn =
            std::make_tuple(ReadOnly("Type", &R::Type), ReadOnly("Id", &R::Id),
                            ReadOnly("ControlParams", &R::ControlParams), ReadOnly("SensorsID", &R::SensorsID),
                            ReadOnly("InjectorsID", &R::InjectorsID));
    };

    template <>
    struct FieldsOf<ZelDev::CSensorParams>
    {
        using R = ZelDev::CSensorParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadOnly("Id", &R::Id), ReadOnly("LensType", &R::LensType), ReadOnly("Model", &R::Model),
                            ReadOnly("Role", &R::Role), ReadOnly("SupportHistogram", &R::SupportHistogram),
                            ReadOnly("ConnectedChannels", &R::ConnectedChannels));
    };

    template <>
    struct FieldsOf<ZelDev::CInjectorParams>
    {
        using R = ZelDev::CInjectorParams;
        static constexpr auto kOwn =
            std::make_tuple(ReadOnly("StreamerName", &R::StreamerName),
                            ReadOnly("ConnectedChannels", &R::ConnectedChannels), Unbound("Reserved", &R::Reserved));
    };

    template <class T, class = void>
    struct HasBase : std::false_type
    {
    };
    template <class T>
    struct HasBase<T, std::void_t<typename FieldsOf<T>::Base>> : std::true_type
    {
    };

    // Every field of a record, its base's first.
    template <class Record>
    constexpr auto AllFields()
    {
        if constexpr (HasBase<Record>::value)
            return std::tuple_cat(AllFields<typename FieldsOf<Record>::Base>(), FieldsOf<Record>::kOwn);
        else
            return FieldsOf<Record>::kOwn;
    }

    // Binds the fields the record declares itself on its Python class, as the table says.
    template <class Record, class Class>
    Class& BindFields(Class& cls)
    {
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        if (field.binding == EBinding::ReadWrite)
                            cls.def_readwrite(field.name, field.member);
                        else if (field.binding == EBinding::ReadOnly)
                            cls.def_readonly(field.name, field.member);
                    }(),
                    ...);
            },
            FieldsOf<Record>::kOwn);
        return cls;
    }

    // --- field-wise write-back ---------------------------------------------------------------------

    template <class T, class = void>
    struct HasFields : std::false_type
    {
    };
    template <class T>
    struct HasFields<T, std::void_t<decltype(FieldsOf<T>::kOwn)>> : std::true_type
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

    // Whether two values are the same: whether the device left a value as it was handed, and
    // whether the caller's object still holds what was handed. Numbers compare by their bits: a
    // NaN left alone is the same, and a zero whose sign was turned is not. A record with a table
    // of fields compares field by field.
    template <class T>
    bool Same(const T& a, const T& b)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return std::memcmp(&a, &b, sizeof(T)) == 0;
        else if constexpr (HasFields<T>::value)
            return std::apply([&](const auto&... field) { return (Same(a.*field.member, b.*field.member) && ...); },
                              AllFields<T>());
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

    // Writes into `held` what the device changed, where nobody else changed it meanwhile: each
    // field in which `filled` (the copy as the device left it) differs from `handed` (the copy as
    // it was handed to the device) while `held` still holds what was handed. Every other field of
    // `held` keeps what it holds now: what the device left alone, and what another thread wrote
    // while the device worked (that write is the later one). When nobody touched `held`, that is
    // every field the device changed. A container field is assigned whole, in place.
    template <class Record>
    void WriteChanged(Record& held, const Record& handed, const Record& filled)
    {
        if constexpr (HasFields<Record>::value)
            std::apply(
                [&](const auto&... field) {
                    (WriteChanged(held.*field.member, handed.*field.member, filled.*field.member), ...);
                },
                AllFields<Record>());
        else if (!Same(handed, filled) && Same(held, handed))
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
    // A call holds its objects only while no Python code runs on its thread: from before it
    // copies them until it has written back, in the first step after the device has answered
    // (WithoutGil's mirror), before any signal handler runs. A callback on the device's thread, or
    // another Python thread, that fills them meanwhile waits until then: at most for the device
    // to answer that call, since the device's operations that fill objects do not wait for a
    // callback. A signal handler, and every thread it waits for, finds them free. Python code on the thread of a call that holds
    // the objects could run only if the device called it back on that thread while it works; a
    // call that fills the same objects there is refused (RuntimeError), as it would wait for
    // itself.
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

        // Runs the device call `call` on the copies with the interpreter lock released, then, as
        // WithoutGil's mirror step, `mirror(answer)`, which writes what the device changed into
        // the objects and raises the operation's failure (the device's refusal, a refused
        // write-back). The objects are let go of as `mirror` ends, whether it raises or not:
        // before the signal handlers run.
        template <class Call, class Mirror>
        void Run(Call&& call, Mirror&& mirror)
        {
            WithoutGil(std::forward<Call>(call), [&](const auto& answer) {
                struct ReleaseAtEnd
                {
                    CFill& fill;
                    ~ReleaseAtEnd() { fill.Release(); }
                } releaseAtEnd{*this};
                mirror(answer);
            });
        }

    private:
        struct Table
        {
            std::mutex mutex;
            std::condition_variable freed;
            std::vector<std::pair<const void*, const CFill*>> taken;
        };

        // Never destroyed: a thread may still wait in it while the process runs its static
        // destructors.
        static Table& TheTable()
        {
            static Table* const table = new Table;
            return *table;
        }

        // Whether one of this call's objects is taken, and whether by a call of this thread.
        // Under the table's lock.
        enum class EHeld
        {
            Free,
            ByOtherThreads,
            ByThisThread,
        };
        EHeld HeldIn(const Table& table) const
        {
            EHeld held = EHeld::Free;
            for (const auto& [object, fill] : table.taken)
                for (size_t i = 0; i < mCount; ++i)
                    if (object == mObjects[i])
                    {
                        if (fill->mThread == std::this_thread::get_id())
                            return EHeld::ByThisThread;
                        held = EHeld::ByOtherThreads;
                    }
            return held;
        }

        void Enter(Table& table)
        {
            for (size_t i = 0; i < mCount; ++i)
                table.taken.emplace_back(mObjects[i], this);
            mHeld = true;
        }

        void Take()
        {
            Table& table = TheTable();
            {
                const std::lock_guard<std::mutex> lock(table.mutex);
                const EHeld held = HeldIn(table);
                if (held == EHeld::ByThisThread)
                    throw std::runtime_error("an object passed is being filled by an operation of this thread "
                                             "that waits for the device");
                if (held == EHeld::Free)
                {
                    Enter(table);
                    return;
                }
            }
            // Held by other threads, whose write-backs need the interpreter lock. (This thread
            // takes nothing while it waits.)
            const CGilRelease release;
            std::unique_lock<std::mutex> lock(table.mutex);
            table.freed.wait(lock, [&] { return HeldIn(table) == EHeld::Free; });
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

        const std::array<const void*, kMostObjects> mObjects;
        const size_t mCount;
        const std::thread::id mThread = std::this_thread::get_id();
        bool mHeld = false;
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
        fill.Run([&] { return call(copy); },
                 [&](const auto& answer) {
                     WriteChanged(record, handed, copy);
                     check(answer);
                 });
    }
}
