// The stand-in's image frames and the metadata every frame it makes gets.
//
// Metadata of frame n (FrameIndex n, counted from 1 per stream): Timestamp n * 1000,
// ServiceTimestamp n * 1000 + 1, StreamTimestamp n * 1000 + 2, Valid, Score 100,
// CalibrationTemperature 25, the rest 0 / false. Values "frame.<Member>", read when a stream
// starts, override a member in every frame (Timestamp, FrameIndex, ChunkIndex, Valid, Score,
// ServiceTimestamp, StreamTimestamp, CalibrationTemperature, WasRecorded, ActiveProjector,
// ProjectorLevel, ProjectorType); the value's bits are stored as they stand.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SimCore.h"
#include "SimStreams.h"
#include "ZelFrames.h"

namespace ZelSim
{
    // The metadata every produced frame gets: the defaults for frame n, then the "frame.<Member>"
    // overrides scripted when the settings were read.
    struct FrameMeta
    {
        std::vector<std::pair<std::string, long long>> overrides;

        static FrameMeta Read();
        void Apply(ZelDev::CBaseFrame& frame, uint32_t index) const;
    };

    // Writes the documented pattern: (seed + y * width + x) mod 2^(8 * bytesPerPixel), little-endian.
    void FillPattern(uint8_t* data, uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed);

    // Bytes per pixel the stand-in gives a format (2 for a number that is no pixel format).
    uint32_t FrameBytesPerPixel(int format);

    // An image that owns its pixels. `counted`: it is a frame of its own (a "frame" live count),
    // not the half of a stereo frame.
    class SimImage : public ZelDev::CImageFrame
    {
    public:
        SimImage(const ImageSpec& spec, bool counted);

        // Makes this image what a new one of `spec` would be, in its own storage, and returns
        // true; false (nothing changed) when `spec` is no patterned image of the same size and
        // format. Only for an image nobody else holds.
        bool Refill(const ImageSpec& spec);

    private:
        std::unique_ptr<uint8_t[]> mStorage;
        std::optional<LiveToken> mToken;
    };

    class SimStereoFrame : public ZelDev::CStereoImageFrame
    {
    public:
        SimStereoFrame(const ImageSpec* left, const ImageSpec* right);

    private:
        std::unique_ptr<SimImage> mLeftImage;
        std::unique_ptr<SimImage> mRightImage;
        LiveToken mToken{LiveFrames()};
    };

    // A frame whose class adds nothing to the SDK's: its metadata is all it carries.
    template <class F>
    class SimPlainFrame : public F
    {
    private:
        LiveToken mToken{LiveFrames()};
    };
}
