// The stand-in's stereo streams and their frames.
//
// A stereo frame has two image halves (SimStreams.h: the pattern; default format 101 "Y"): the
// left half of frame n uses the pattern seed n, the right half n + 1000000; both carry the
// frame's metadata. "CStereoImageStream::Init" [format] for the initialisation with a format.
//
// Setting (value), read for each frame:
//   "stereo.halves" which halves a frame has: "both" (default), "left", "right" or "none"
#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        constexpr uint32_t kRightSeedOffset = 1000000;

        std::shared_ptr<ZelDev::CBaseFrame> MakeStereoContent(uint32_t index, const Settings& s)
        {
            const ImageSpec left = s.Image(index, index);
            const ImageSpec right = s.Image(index + kRightSeedOffset, index);
            const std::string halves = GetString("stereo.halves", "both");
            const bool withLeft = halves == "both" || halves == "left";
            const bool withRight = halves == "both" || halves == "right";
            auto frame = std::make_shared<SimStereoFrame>(withLeft ? &left : nullptr, withRight ? &right : nullptr);
            for (ZelDev::CImageFrame* half : {frame->GetLeftFrame(), frame->GetRightFrame()})
                if (half)
                    s.meta.Apply(*half, index);
            return frame;
        }
    }

    class SimStereoStream final
        : public WithFlagStart<WithCropping<SimFrameStream<ZelDev::CStereoImageStream>>>
    {
    public:
        using WithFlagStart::WithFlagStart;
        using WithFlagStart::Init;

        CZelError Init(EOutputFormat format) override
        {
            return Act("Init", {Arg(format)}, [this] { mEngine->Init(); });
        }
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value, {"stereo.halves"});
    }

    ZEL_SIM_STREAM_KIND(CStereoImageStream, SimStereoStream, 101, FramesOf<&MakeStereoContent>)
}
