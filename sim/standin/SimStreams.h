// The stand-in's streams and frames, as the stand-in sensor creates them.
//
// Streams: every stream but the injection stream has its own delivery thread while it is
// started. The thread produces one frame per frame period and hands it to the registered
// callback (on that thread) and to the next frame request.
//
// Settings (ZelSim values), read when a stream starts:
//   "stream.fps"    frames per second (real, default 30)
//   "stream.flood"  1: produce frames back to back; a frame request then returns the newest
//                   frame at once (possibly one it returned before), a callback gets frames as
//                   fast as it takes them
//   "frame.width", "frame.height"   image size (default 640 x 480)
//   "frame.format"  SDK image format number (default: depth 1 "Depth", 2 bytes per pixel;
//                   image 101 "Y", 1 byte; stereo halves 101 "Y"); bytes per pixel follow the
//                   format (SimImageFormats.h; 2 for a number that is no pixel format)
//   "frame.<Member>"  overrides a metadata member of every frame (Timestamp, FrameIndex,
//                   ChunkIndex, Valid, Score, ServiceTimestamp, StreamTimestamp,
//                   CalibrationTemperature, WasRecorded, ActiveProjector, ProjectorLevel,
//                   ProjectorType); the value's bits are stored as they stand
//   "stereo.halves" which halves a stereo frame has: "both" (default), "left", "right" or "none"
// Frame content: frame n of a stream (FrameIndex n, counted from 1 per stream) has at (x, y)
// the pixel value (n + y * width + x) mod 2^(8 * bytes per pixel), stored little-endian. A
// stereo frame's left half uses n, its right half n + 1000000. Metadata of frame n:
// Timestamp n * 1000, ServiceTimestamp n * 1000 + 1, StreamTimestamp n * 1000 + 2, Valid,
// Score 100, CalibrationTemperature 25, the rest 0 / false. Features-tracking frames carry key
// points instead of pixels: SimFeaturesTracking.h.
//
// Operation names (journal and scripting), with <S> the SDK stream class, e.g. "CDepthStream":
//   "<S>::Init", "<S>::Start" [options] ("CCnnAppStream::Start" [network, options] for the
//   application's start), "<S>::Start(flag)" [flag], "<S>::Stop", "<S>::Terminate",
//   "<S>::State" (value "<S>::State.state" overrides the state reported),
//   "<S>::ChannelID(text)" (value "<S>::ChannelID(text).id": the text it fills, also when
//   scripted to fail; default the streamer name), "<S>::ChannelID(number)" (value
//   "<S>::ChannelID(number).id"; default the channel the stream was created with, 0 for
//   0xFFFFFFFF), "<S>::SetFrameTimeout" [ms], "<S>::Record" / "<S>::Snapshot" [path, options,
//   count], "<S>::GetFrame" [flags] (empty: success without a frame), "<S>::Register"
//   [set|empty, flags], "<S>::SetCroppingROI" [first, second], "<S>::StopNetwork",
//   "CCnnStream::WriteData" (its arguments: SimCnn.cpp).
//   The CNN application stream's own, with <S> "CCnnAppStream": "<S>::Init" [output type],
//   "<S>::GetSegmentationLabels" (value "<S>::GetSegmentationLabels.labels": a text such as
//   "0=background;1=person", the default), "<S>::EnrollPerson" [name, options] and
//   "<S>::DeletePerson" [name] (the stream keeps the enrolled names), "<S>::GetListOfFaces"
//   (value "<S>::GetListOfFaces.faces": a text such as "anna;bob", given instead of the enrolled
//   names), "<S>::GetImageChannel" (value "<S>::GetImageChannel.channel"; default the stream's
//   channel as for ChannelID; a negative value: success without writing the number).
//   Out-values are written on success only.
//   SLAM: "CSlamStream::Init" [camera system, first element of camera-to-module, first, second]
//   (value "CSlamStream::Init.camera_system": the coordinate system it writes into the caller's
//   record, also when it is scripted to fail, as a device may fill the record before refusing),
//   "CSlamStream::GetTransformationsParams", "CSlamStream::SetSlamPose" [mode, first and last
//   pose element], "CSlamStream::LoadSlamMap" / "CSlamStream::SaveSlamMap" [path],
//   "CSlamStream::GetSlamMap" (empty: success without a map); SimSlam.cpp describes SLAM frames
//   and the map.
//   Not journaled, scripted per delivery: "<S>::Callback" (a failure: the callback receives
//   that error; empty: it receives no frame).
// A frame request waits up to the frame time-out (default 2000 ms) for a frame of the current run
// that it has not returned yet; then it fails with 0x050003E8. Frames of a run that was stopped
// are never returned. On a stream that is not started it fails with 0x050003E9 at once. Start
// needs no Init; Stop, Terminate and unregistering wait for a callback in flight (unless called
// from that callback).
// The injection stream's "CInjectionStream::CreateFrame" and "CInjectionStream::InjectFrame":
// SimInjection.cpp.
// Frame content of the histogram, CNN application and CNN kinds: SimHistogram.cpp, SimCnnApp.cpp,
// SimCnn.cpp (their "histogram.*", "cnnapp.*" and "cnn.*" values are read for each frame).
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

    // Creates a stand-in stream of an SDK stream interface (any of the eleven).
    template <class Stream>
    std::shared_ptr<Stream> MakeStream(const StreamOrigin& origin);

    extern template std::shared_ptr<ZelDev::CDepthStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CImageStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CStereoImageStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CImuStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CFeaturesTrackingStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CSlamStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CHistogramStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CPointCloudStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CCnnAppStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CCnnStream> MakeStream(const StreamOrigin&);
    extern template std::shared_ptr<ZelDev::CInjectionStream> MakeStream(const StreamOrigin&);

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
