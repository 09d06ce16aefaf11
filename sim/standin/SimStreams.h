// The stand-in's streams, as the stand-in sensor creates them.
//
// Every stream but the injection stream has its own delivery thread while it is started. The
// thread produces one frame per frame period and hands it to the registered callback (on that
// thread) and to the next frame request.
//
// Frame content: frame n of a stream (FrameIndex n, counted from 1 per stream) has at (x, y) the
// pixel value (n + y * width + x) mod 2^(8 * bytes per pixel), stored little-endian; its metadata
// is that of SimFrames.h. The kinds whose frames carry more than an image describe them in their
// own source: SimStereo.cpp, SimImu.cpp, SimFeaturesTracking.h, SimSlam.cpp, SimHistogram.cpp,
// SimPointCloud.cpp, SimCnnApp.cpp, SimCnn.cpp, SimInjection.cpp.
//
// The settings every stream reads and the operations every stream has: SimStreamEngine.h; each
// kind's own operations and values: its source (SimDepth.cpp, SimImageStream.cpp, ...).
//
// A frame request waits up to the frame time-out (default 2000 ms) for a frame of the current run
// that it has not returned yet; then it fails with 0x050003E8. Frames of a run that was stopped
// are never returned. On a stream that is not started it fails with 0x050003E9 at once. Start
// needs no Init; Stop, Terminate and unregistering wait for a callback in flight (unless called
// from that callback).
// Live counters: "stream", "frame".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ZelStreams.h"

namespace ZelSim
{
    // What the sensor knows when it creates a stream.
    struct StreamOrigin
    {
        uint32_t channelId = 0xFFFFFFFF;
        std::string name;
    };

    // Creates a stand-in stream of any of the SDK stream interfaces.
    template <class Stream>
    std::shared_ptr<Stream> MakeStream(const StreamOrigin& origin);

    // Each kind's source defines its own.
    template <>
    std::shared_ptr<ZelDev::CDepthStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CImageStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CStereoImageStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CImuStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CFeaturesTrackingStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CSlamStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CHistogramStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CPointCloudStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CCnnAppStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CCnnStream> MakeStream(const StreamOrigin&);
    template <>
    std::shared_ptr<ZelDev::CInjectionStream> MakeStream(const StreamOrigin&);

    // An image for the sensor's inject operations and for tests.
    struct ImageSpec
    {
        uint32_t width = 640;
        uint32_t height = 480;
        int format = 1;            // SDK image format number
        uint32_t seed = 1;         // pattern seed (see above) when no pixels are given
        const uint8_t* pixels = nullptr; // width * height * bytes-per-pixel bytes to copy, or null
        uint32_t frameIndex = 1;

        // A patterned image of frame `index`.
        static ImageSpec Pattern(uint32_t width, uint32_t height, int format, uint32_t seed, uint32_t index)
        {
            ImageSpec spec;
            spec.width = width;
            spec.height = height;
            spec.format = format;
            spec.seed = seed;
            spec.frameIndex = index;
            return spec;
        }
    };

    std::shared_ptr<const ZelDev::CImageFrame> MakeImageFrame(const ImageSpec& spec);
    // Either side may be absent (null spec).
    std::shared_ptr<const ZelDev::CStereoImageFrame> MakeStereoFrame(const ImageSpec* left, const ImageSpec* right,
                                                                     uint32_t frameIndex);
}
