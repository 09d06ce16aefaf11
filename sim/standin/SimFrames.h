// The stand-in's concrete frames (internal to the stand-in).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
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

    private:
        std::unique_ptr<uint8_t[]> mStorage;
        std::unique_ptr<LiveToken> mToken;
    };

    class SimStereoFrame : public ZelDev::CStereoImageFrame
    {
    public:
        SimStereoFrame(const ImageSpec* left, const ImageSpec* right);

    private:
        std::unique_ptr<SimImage> mLeftImage;
        std::unique_ptr<SimImage> mRightImage;
        LiveToken mToken{"frame"};
    };

    // The texts of the CNN application stream's out-values (SimCnnApp.cpp): "0=background;1=person"
    // and "anna;bob" ("" gives none).
    std::map<unsigned int, std::string> ParseLabels(const std::string& text);
    std::vector<std::string> ParseNames(const std::string& text);

    // A SLAM map (SimSlam.cpp).
    std::shared_ptr<ZelDev::CSlamMap> MakeSlamMap();

    // The injection stream's frames (SimInjection.cpp): an empty image frame whose buffer holds
    // `capacity` bytes, and the journal's description of a frame handed to the stream.
    std::shared_ptr<ZelDev::CImageFrame> MakeInjectionFrame(uint32_t capacity);
    Args DescribeInjectedFrame(const std::shared_ptr<ZelDev::CImageFrame>& frame);

    // A frame of the kinds whose content the stand-in does not produce: metadata only.
    template <class F>
    class SimPlainFrame : public F
    {
    private:
        LiveToken mToken{"frame"};
    };

    // Frame n of a kind before its metadata is applied, for a stream whose images are `width` x
    // `height`: metadata only, unless the kind's own source of the stand-in produces its content
    // (specialisations below, each described in its source).
    template <class F>
    std::shared_ptr<F> MakeContentFrame(uint32_t, uint32_t, uint32_t)
    {
        return std::make_shared<SimPlainFrame<F>>();
    }

#define ZEL_SIM_CONTENT_FRAME(Frame)                                                                       \
    template <>                                                                                            \
    std::shared_ptr<ZelDev::Frame> MakeContentFrame<ZelDev::Frame>(uint32_t index, uint32_t width, uint32_t height);
    ZEL_SIM_CONTENT_FRAME(CImuFrame)             // SimImu.cpp
    ZEL_SIM_CONTENT_FRAME(CPointCloudFrame)      // SimPointCloud.cpp
    ZEL_SIM_CONTENT_FRAME(CCnnFrame)             // SimCnn.cpp
    ZEL_SIM_CONTENT_FRAME(CSlamFrame)            // SimSlam.cpp
    ZEL_SIM_CONTENT_FRAME(CFeaturesTrackingFrame) // SimFeaturesTracking.cpp
    ZEL_SIM_CONTENT_FRAME(CHistogramFrame)       // SimHistogram.cpp
    ZEL_SIM_CONTENT_FRAME(CCnnAppFrame)          // SimCnnApp.cpp
#undef ZEL_SIM_CONTENT_FRAME

    // The journal arguments of a CNN stream's WriteData (SimCnn.cpp describes them); reads the
    // `count` values.
    template <class T>
    Args CnnWriteArgs(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor, const T* data,
                      uint32_t count, int32_t extra);
}
