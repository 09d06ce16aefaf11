// The two class templates of the stream wrappers, and the helpers that register their
// operations on a stream class.
//
// CBaseStreamPy<StreamPy> holds the SDK stream and offers what every stream kind has: Init,
// Start, Stop, Terminate, State, Record, Snapshot and ChannelID. CStreamPy<StreamPy> adds, for the
// kinds that deliver frames, the frame time-out and the frame request. The SDK types come from
// the kind's row (StreamKinds.h).
#pragma once

#include "BindingInternals.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "BindingTypes.h"
#include "ClassPy.h"
#include "GuardedCall.h"
#include "StreamKinds.h"
#include "ZelStreams.h"

namespace ZelPy
{
    constexpr const char* kStreamNotInitialised = "Stream hasn't initilized";
}

#define ZEL_STREAM_GUARD()                                                                                 \
    ZEL_GUARD(this->mStream, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed",                  \
              ::ZelPy::kStreamNotInitialised)

template <class StreamPy>
class CBaseStreamPy
{
public:
    using Stream = typename ZelPy::StreamKind<StreamPy>::SdkStream;
    // Whether the kind delivers frames (frame time-out and frame request).
    static constexpr bool kDeliversFrames = false;

    CBaseStreamPy() = default;
    explicit CBaseStreamPy(std::shared_ptr<Stream> stream) : mStream(std::move(stream)) {}
    CBaseStreamPy(const CBaseStreamPy& other) = default;
    CBaseStreamPy& operator=(const CBaseStreamPy&) = delete;
    // Cannot raise: a signal handler whose signal arrives while the drop has let go of the
    // interpreter lock stays pending, and runs at the next bytecode, as after any deallocator.
    virtual ~CBaseStreamPy() { ZelPy::DropShare(mStream); }

    void Init()
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK_WITHOUT_GIL(Base().Init(), "err");
    }

    void Start()
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK_WITHOUT_GIL(StreamPy::StartStream(*mStream), "err");
    }

    void Stop()
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK_WITHOUT_GIL(Base().Stop(), "err");
    }

    void Terminate()
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK_WITHOUT_GIL(Base().Terminate(), "err");
    }

    ZelDev::EStreamState State() const
    {
        ZEL_STREAM_GUARD();
        return Base().State();
    }

    void Record(const std::string& path, const std::string& options, uint64_t count) const
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK(Base().Record(path, options, count), "err");
    }

    void Snapshot(const std::string& path, const std::string& options, uint64_t count) const
    {
        ZEL_STREAM_GUARD();
        ZEL_CHECK(Base().Snapshot(path, options, count), "err");
    }

    // The text form decides when it gives a text (whatever its result); otherwise the number
    // form, whose failure is raised.
    std::string ChannelID() const
    {
        ZEL_STREAM_GUARD();
        std::string ret;
        ZelDev::CZelError err = Base().ChannelID(ret);
        if (ret.empty())
        {
            uint32_t channelId = 0;
            err = Base().ChannelID(channelId);
            ZEL_CHECK(err, "err");
            ret = std::to_string(channelId);
        }
        return ret;
    }

    // The SDK call of "Start"(): the stream's start without options. A kind whose stream starts
    // otherwise declares its own.
    static ZelDev::CZelError StartStream(Stream& stream)
    {
        return static_cast<ZelDev::CBaseStream&>(stream).Start(std::string());
    }

    // The SDK stream (empty when the wrapper holds none).
    const std::shared_ptr<Stream>& Handle() const { return mStream; }

protected:
    ZelDev::CBaseStream& Base() const { return *mStream; }

    std::shared_ptr<Stream> mStream;
};

template <class StreamPy>
class CStreamPy : public CBaseStreamPy<StreamPy>
{
public:
    using typename CBaseStreamPy<StreamPy>::Stream;
    using Frame = typename ZelPy::StreamKind<StreamPy>::SdkFrame;
    using FramePy = typename ZelPy::StreamKind<StreamPy>::FramePy;
    static constexpr bool kDeliversFrames = true;

    CStreamPy() = default;
    explicit CStreamPy(std::shared_ptr<Stream> stream) : CBaseStreamPy<StreamPy>(std::move(stream)) {}
    CStreamPy(const CStreamPy& other) = default;
    ~CStreamPy() override = default;

    void SetFrameTimeout(uint32_t timeout)
    {
        ZEL_STREAM_GUARD();
        this->Base().SetFrameTimeout(timeout);
    }

    // A frame request that succeeds without a frame gives a frame object without a frame. The
    // wait ends when the SDK returns (with a frame, its time-out, or a stop); a signal handler's
    // exception then comes out, and a frame obtained is released.
    FramePy GetFrame()
    {
        std::shared_ptr<const Frame> frame;
        ZEL_STREAM_GUARD();
        ZEL_CHECK_WITHOUT_GIL(this->mStream->GetFrame(frame, 0), "err");
        return FramePy(std::move(frame));
    }
};

namespace ZelPy
{
    namespace py = pybind11;

    // Registers the template operations on a stream class, in the order in which they stand in
    // each class's block; the kind's own operations are registered between these calls.
    template <class StreamPy>
    class StreamClass
    {
    public:
        using Stream = typename StreamKind<StreamPy>::SdkStream;
        using BaseOps = CBaseStreamPy<StreamPy>;

        // The class registered for the kind (DeclareStream).
        StreamClass() : mClass(ZelPy::Class<StreamPy>::Of()) {}

        ZelPy::Class<StreamPy>& Class() { return mClass; }

        // "__init__"() and, unless `withHandle` is false, "__init__"(SDK stream handle), which
        // no Python value converts to.
        StreamClass& Constructors(bool withHandle = true)
        {
            mClass.def(py::init<>());
            if (withHandle)
                mClass.def(py::init<std::shared_ptr<Stream>>());
            return *this;
        }

        // "Init"() without arguments.
        StreamClass& Init()
        {
            mClass.def("Init", &BaseOps::Init);
            return *this;
        }

        // "Start" to "ChannelID": the lifecycle, and for the kinds that deliver frames the frame
        // time-out and recording.
        StreamClass& Common()
        {
            mClass.def("Start", &BaseOps::Start);
            mClass.def("Stop", &BaseOps::Stop);
            mClass.def("Terminate", &BaseOps::Terminate);
            if constexpr (StreamPy::kDeliversFrames)
            {
                mClass.def("SetFrameTimeout", &StreamPy::SetFrameTimeout);
                mClass.def("Record", &BaseOps::Record);
                mClass.def("Snapshot", &BaseOps::Snapshot);
            }
            mClass.def_property_readonly("State", &BaseOps::State);
            mClass.def_property_readonly("ChannelID", &BaseOps::ChannelID);
            return *this;
        }

        // "GetFrame"(), returning the kind's frame class.
        StreamClass& GetFrame()
        {
            static_assert(StreamPy::kDeliversFrames, "the kind delivers no frames");
            mClass.def("GetFrame", &StreamPy::GetFrame);
            return *this;
        }

    private:
        ZelPy::Class<StreamPy> mClass;
    };

    // Registers the stream class of a kind under the Python name of its row.
    template <class StreamPy>
    ZelPy::Class<StreamPy> DeclareStream(py::module_& m)
    {
        return ZelPy::Class<StreamPy>(m, StreamKind<StreamPy>::kName);
    }

    // A read-write property over a getter and a setter that share their name.
    template <class Get, class Set, class StreamPy, class... Options>
    void DefOverloadedProperty(ZelPy::Class<StreamPy, Options...>& cls, const char* name,
                               Get (StreamPy::*get)() const, void (StreamPy::*set)(Set))
    {
        cls.def_property(name, get, set);
    }
}

// The two members of a filter property of a kind whose SDK stream is a depth filter control:
// `Property`() reads the SDK's `Record` into a new record, `Property`(record) writes the caller's.
#define ZEL_DECLARE_FILTER_PROPERTY(Property, Record)                                                      \
    ZelDev::Record Property() const;                                                                       \
    void Property(const ZelDev::Record& params);

// Defines those members in the kind's source: the kind's not-initialised error when the wrapper
// holds no SDK stream, the SDK's refusal raised under the kind's error name.
#define ZEL_DEFINE_FILTER_PROPERTY(StreamPy, Property, Record)                                             \
    ZelDev::Record StreamPy::Property() const                                                              \
    {                                                                                                      \
        ZEL_KIND_GUARD();                                                                                  \
        ZelDev::Record params;                                                                             \
        ZelDev::CDepthFilterControl& filters = *mStream;                                                   \
        ZEL_KIND_CHECK(filters.Get##Property(params));                                                     \
        return params;                                                                                     \
    }                                                                                                      \
    void StreamPy::Property(const ZelDev::Record& params)                                                  \
    {                                                                                                      \
        ZEL_KIND_GUARD();                                                                                  \
        ZelDev::CDepthFilterControl& filters = *mStream;                                                   \
        ZEL_KIND_CHECK(filters.Set##Property(params));                                                     \
    }

// The disparity parameters, which more than one kind offers.
#define ZEL_DECLARE_DISPARITY_PARAMS() ZEL_DECLARE_FILTER_PROPERTY(DisparityParams, CDisparityParams)
#define ZEL_DEFINE_DISPARITY_PARAMS(StreamPy) ZEL_DEFINE_FILTER_PROPERTY(StreamPy, DisparityParams, CDisparityParams)
