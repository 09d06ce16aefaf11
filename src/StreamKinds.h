// The stream kinds, one row each, and the frame classes, one row each. Everything that differs
// between the kinds apart from their own operations is read from here.
//
// The sensor's stream slots (ZelSensorPy.h) follow the order of the stream rows, and so does the
// registration of each kind's members (ZelStreamsPyth.cpp).
//
//   ZEL_KIND(StreamPy, Name, SdkStream, SdkFrame, FramePy, NotInitialised, ErrorName, CallbackPrefix,
//            Refusal, Factory)
//     Name            the Python name of the class
//     SdkStream       the SDK stream the class wraps
//     SdkFrame        the SDK frame its stream delivers, and FramePy the frame class that wraps it
//                     (both void: the kind delivers no frames)
//     NotInitialised  the text of the error an operation raises on a wrapper without an SDK stream
//                     (null: the SDK's own text for the code)
//     ErrorName       the name under which the kind's own operations raise the SDK's refusal
//     CallbackPrefix  the class's name in its callback's lines, up to "empty ..." (null: the kind
//                     has no callback)
//     Refusal         what its "Register" does when the SDK refuses (a value of ERefusal)
//     Factory         the sensor's factory of the kind (the SDK sensor's factory of the same name);
//                     its stream is kept in the kind's slot, and its forms are the rows of
//                     ZEL_SENSOR_FACTORIES (ZelSensorPy.h)
//
//   ZEL_FRAME(FramePy, Name, NotInitialised)
//     the Python name of a frame class and the text of the error its reads raise on a wrapper
//     without an SDK frame (null: the class reports a missing frame otherwise)
#pragma once

#include <string>
#include <type_traits>

#include "ZelError.h"
#include "ZelStreams.h"

#define ZEL_STREAM_KINDS(ZEL_KIND)                                                                          \
    ZEL_KIND(CDepthStreamPy, "DepthS",                                                                      \
             ZelDev::CDepthStream, ZelDev::CImageFrame, CImageFramePy,                                      \
             "Depth Stream hasn't initilized", "err", "CDepthStreamPy::CallBack ",                          \
             eRaise, CreateDepthStream)                                                                     \
    ZEL_KIND(CImageStreamPy, "ImageS",                                                                      \
             ZelDev::CImageStream, ZelDev::CImageFrame, CImageFramePy,                                      \
             "Image Stream hasn't initilized", "err", "CImageStreamPy::CallBack ",                          \
             eRaise, CreateImageStream)                                                                     \
    ZEL_KIND(CStereoStreamPy, "StereoS",                                                                    \
             ZelDev::CStereoImageStream, ZelDev::CStereoImageFrame, CStereoFramePy,                         \
             nullptr, "res", "CStereoStreamPy::CallBack ",                                                  \
             eRaiseAlsoOnUnregister, CreateStereoStream)                                                    \
    ZEL_KIND(CImuStreamPy, "ImuS",                                                                          \
             ZelDev::CImuStream, ZelDev::CImuFrame, CImuFramePy,                                            \
             "Imu Stream hasn't initilized", "err", "CImuStreamPy::CallBack ",                              \
             eRaise, CreateImuStream)                                                                       \
    ZEL_KIND(CFeaturesTrackingStreamPy, "FeaturesTrackingS",                                                \
             ZelDev::CFeaturesTrackingStream, ZelDev::CFeaturesTrackingFrame, CFeaturesTrackingFramePy,     \
             "FeaturesTracking Stream hasn't initilized", "err", "CFeaturesTrackingStreamPy::CallBack ",    \
             eRaise, CreateFeaturesTrackingStream)                                                          \
    ZEL_KIND(CSlamStreamPy, "SlamS",                                                                        \
             ZelDev::CSlamStream, ZelDev::CSlamFrame, CSlamFramePy,                                         \
             "Slam Stream hasn't initilized", "err", "CSlamStreamPy::CallBack() - ",                        \
             eRaise, CreateSlamStream)                                                                      \
    ZEL_KIND(CPointCloudStreamPy, "PointCloudS",                                                            \
             ZelDev::CPointCloudStream, ZelDev::CPointCloudFrame, CPointCloudFramePy,                       \
             "PointCloud Stream hasn't initilized", "err", "CPointCloudStreamPy::CallBack ",                \
             eRaise, CreatePointCloudStream)                                                                \
    ZEL_KIND(CHistogramStreamPy, "HistogramS",                                                              \
             ZelDev::CHistogramStream, ZelDev::CHistogramFrame, CHistogramFramePy,                          \
             "Histogram Stream hasn't initilized", "err", "CHistogramStreamPy::CallBack ",                  \
             eRaise, CreateHistogramStream)                                                                 \
    ZEL_KIND(CCnnAppStreamPy, "CnnAppS",                                                                    \
             ZelDev::CCnnAppStream, ZelDev::CCnnAppFrame, CCnnAppFramePy,                                   \
             "CnnApp Stream hasn't initilized", "err", "CCnnAppStreamPy::CallBack ",                        \
             eRaise, CreateCnnAppStream)                                                                    \
    ZEL_KIND(CCnnStreamPy, "CnnS",                                                                          \
             ZelDev::CCnnStream, ZelDev::CCnnFrame, CCnnFramePy,                                            \
             "Stream didn't initilized", "err", "CCnnStreamPy::CallBack ",                                  \
             eReturn, CreateCnnStream)                                                                      \
    ZEL_KIND(CInjectionStreamPy, "InjectionS",                                                              \
             ZelDev::CInjectionStream, void, void,                                                          \
             "Injection Stream hasn't initilized", "err", nullptr,                                          \
             eRaise, CreateInjectionStream)

#define ZEL_FRAME_KINDS(ZEL_FRAME)                                                                          \
    ZEL_FRAME(CBaseFramePy, "BaseF", "Frame hasn't initilized")                                             \
    ZEL_FRAME(CImageFramePy, "ImageF", "Image Frame hasn't initilized")                                     \
    ZEL_FRAME(CStereoImagePy, "StereoImageF", "Image Frame hasn't initilized")                              \
    ZEL_FRAME(CStereoFramePy, "StereoF", "Stereo Frame hasn't initilized")                                  \
    ZEL_FRAME(CPointCloudFramePy, "PointCloudF", "PointCloud Frame hasn't initilized")                      \
    ZEL_FRAME(CHistogramFramePy, "HistogramF", "Histogram Frame hasn't initilized")                         \
    ZEL_FRAME(CSlamFramePy, "SlamF", "Slam Frame hasn't initilized")                                        \
    ZEL_FRAME(CFeaturesTrackingFramePy, "FeaturesTrackingF", "FeaturesTracking Frame hasn't initilized")    \
    ZEL_FRAME(CImuFramePy, "ImuF", "Imu Frame hasn't initilized")                                           \
    ZEL_FRAME(CCnnAppFramePy, "CnnAppF", "CnnApp Frame hasn't initilized")                                  \
    ZEL_FRAME(CCnnFramePy, "CnnF", nullptr)

#define ZEL_DECLARE_KIND(StreamPy, ...) class StreamPy;
ZEL_STREAM_KINDS(ZEL_DECLARE_KIND)
ZEL_FRAME_KINDS(ZEL_DECLARE_KIND)
#undef ZEL_DECLARE_KIND

namespace ZelPy
{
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

    // The row of a stream class.
    template <class StreamPy>
    struct StreamKind;

#define ZEL_KIND_ROW(StreamPy, Name, Stream, Frame, FrameClass, NotInitialised, ErrorName, CallbackPrefix,  \
                     Refusal, Factory)                                                                     \
    template <>                                                                                            \
    struct StreamKind<StreamPy>                                                                            \
    {                                                                                                      \
        static constexpr const char* kName = Name;                                                         \
        using SdkStream = Stream;                                                                          \
        using SdkFrame = Frame;                                                                            \
        using FramePy = FrameClass;                                                                        \
        static constexpr const char* kNotInitialised = NotInitialised;                                     \
        static constexpr const char* kErrorName = ErrorName;                                               \
        static constexpr const char* kPrefix = CallbackPrefix;                                             \
        static constexpr ERefusal kRefusal = ERefusal::Refusal;                                            \
    };
    ZEL_STREAM_KINDS(ZEL_KIND_ROW)
#undef ZEL_KIND_ROW

    // The stream class that each of the sensor's factories returns: KindOfFactory::CreateDepthStream
    // is CDepthStreamPy.
    namespace KindOfFactory
    {
#define ZEL_FACTORY_KIND(StreamPy, Name, Stream, Frame, FrameClass, NotInitialised, ErrorName, CallbackPrefix, \
                         Refusal, Factory)                                                                 \
    using Factory = StreamPy;
        ZEL_STREAM_KINDS(ZEL_FACTORY_KIND)
#undef ZEL_FACTORY_KIND
    }

    // The row of a frame class.
    template <class FramePy>
    struct FrameKind;

#define ZEL_FRAME_ROW(FramePy, Name, NotInitialised)                                                       \
    template <>                                                                                            \
    struct FrameKind<FramePy>                                                                              \
    {                                                                                                      \
        static constexpr const char* kName = Name;                                                         \
        static constexpr const char* kNotInitialised = NotInitialised;                                     \
    };
    ZEL_FRAME_KINDS(ZEL_FRAME_ROW)
#undef ZEL_FRAME_ROW

    // The stream classes in the order of their rows, handed to a template: KindList::Apply<T> is
    // T<CDepthStreamPy, CImageStreamPy, ...>.
    template <class Ignored, class... StreamPy>
    struct KindListOf
    {
        template <template <class...> class T>
        using Apply = T<StreamPy...>;
    };
#define ZEL_KIND_ENTRY(StreamPy, ...) , StreamPy
    using KindList = KindListOf<void ZEL_STREAM_KINDS(ZEL_KIND_ENTRY)>;
#undef ZEL_KIND_ENTRY

    // The text of the error raised by an operation on a wrapper of `StreamPy` without an SDK stream.
    template <class StreamPy>
    std::string NotInitialisedText()
    {
        if constexpr (StreamKind<StreamPy>::kNotInitialised != nullptr)
            return StreamKind<StreamPy>::kNotInitialised;
        else
            return static_cast<std::string>(ZelDev::CZelError(ZelDev::eServiceNotInitaliazed));
    }
}

// The class of the object an operation runs on.
#define ZEL_THIS_CLASS std::remove_cv_t<std::remove_pointer_t<decltype(this)>>

// In an operation of a stream class: raises the kind's not-initialised error when the wrapper
// holds no SDK stream.
#define ZEL_KIND_GUARD()                                                                                   \
    ZEL_GUARD(this->mStream, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed",                   \
              (::ZelPy::NotInitialisedText<ZEL_THIS_CLASS>()))

// In an operation of a stream class: raises the SDK's refusal under the kind's error name.
#define ZEL_KIND_CHECK(result) ZEL_CHECK((result), ::ZelPy::StreamKind<ZEL_THIS_CLASS>::kErrorName)

// The same for an SDK call `call` (an expression) made with the interpreter lock released
// (ZEL_CHECK_WITHOUT_GIL).
#define ZEL_KIND_CHECK_WITHOUT_GIL(call) \
    ZEL_CHECK_WITHOUT_GIL(call, ::ZelPy::StreamKind<ZEL_THIS_CLASS>::kErrorName)

// In a read of a frame class: raises the class's not-initialised error when `handle` holds no
// frame.
#define ZEL_FRAME_KIND_GUARD(handle) ZEL_FRAME_GUARD((handle), ::ZelPy::FrameKind<ZEL_THIS_CLASS>::kNotInitialised)
