// The stream kinds, one row each. Everything that differs between the kinds apart from their own
// operations is read from here: the text of the error an operation raises on a wrapper without an
// SDK stream, and for the kinds that deliver frames to a Python callable, the prefix of their
// standard-output lines and what their "Register" does when the SDK refuses.
//
// The rows stand in the order of the sensor's stream slots (ZelSensorPy.h).
//
//   ZEL_KIND(StreamPy, NotInitialised, CallbackPrefix, Refusal)
//     NotInitialised  the not-initialised text (null: the SDK's own text for the code)
//     CallbackPrefix  the class's name in its callback's lines, up to "empty ..." (null: the kind
//                     has no callback)
//     Refusal         a value of ERefusal
#pragma once

#include <string>
#include <type_traits>

#include "ZelError.h"

#define ZEL_STREAM_KINDS(ZEL_KIND)                                                                          \
    ZEL_KIND(CDepthStreamPy, "Depth Stream hasn't initilized", "CDepthStreamPy::CallBack ", eRaise)         \
    ZEL_KIND(CImageStreamPy, "Image Stream hasn't initilized", "CImageStreamPy::CallBack ", eRaise)         \
    ZEL_KIND(CStereoStreamPy, nullptr, "CStereoStreamPy::CallBack ", eRaiseAlsoOnUnregister)                \
    ZEL_KIND(CImuStreamPy, "Imu Stream hasn't initilized", "CImuStreamPy::CallBack ", eRaise)               \
    ZEL_KIND(CFeaturesTrackingStreamPy, "FeaturesTracking Stream hasn't initilized",                        \
             "CFeaturesTrackingStreamPy::CallBack ", eRaise)                                                 \
    ZEL_KIND(CSlamStreamPy, "Slam Stream hasn't initilized", "CSlamStreamPy::CallBack() - ", eRaise)        \
    ZEL_KIND(CPointCloudStreamPy, "PointCloud Stream hasn't initilized", "CPointCloudStreamPy::CallBack ",  \
             eRaise)                                                                                         \
    ZEL_KIND(CHistogramStreamPy, "Histogram Stream hasn't initilized", "CHistogramStreamPy::CallBack ",     \
             eRaise)                                                                                         \
    ZEL_KIND(CCnnAppStreamPy, "CnnApp Stream hasn't initilized", "CCnnAppStreamPy::CallBack ", eRaise)      \
    ZEL_KIND(CCnnStreamPy, "Stream didn't initilized", "CCnnStreamPy::CallBack ", eReturn)                  \
    ZEL_KIND(CInjectionStreamPy, "Injection Stream hasn't initilized", nullptr, eRaise)

#define ZEL_DECLARE_KIND(StreamPy, ...) class StreamPy;
ZEL_STREAM_KINDS(ZEL_DECLARE_KIND)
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

#define ZEL_KIND_ROW(StreamPy, NotInitialised, CallbackPrefix, Refusal)                                    \
    template <>                                                                                            \
    struct StreamKind<StreamPy>                                                                            \
    {                                                                                                      \
        static constexpr const char* kNotInitialised = NotInitialised;                                     \
        static constexpr const char* kPrefix = CallbackPrefix;                                             \
        static constexpr ERefusal kRefusal = ERefusal::Refusal;                                            \
    };
    ZEL_STREAM_KINDS(ZEL_KIND_ROW)
#undef ZEL_KIND_ROW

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

// In an operation of a stream class: raises the kind's not-initialised error when the wrapper
// holds no SDK stream.
#define ZEL_KIND_GUARD()                                                                                   \
    ZEL_GUARD(this->mStream, ::ZelDev::eServiceNotInitaliazed, "eServiceNotInitaliazed",                   \
              (::ZelPy::NotInitialisedText<std::remove_cv_t<std::remove_pointer_t<decltype(this)>>>()))
