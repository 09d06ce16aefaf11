// The stand-in's depth streams: their frames are images (SimStreams.h: the pattern; default
// format 1 "Depth", 2 bytes per pixel), their post-processing filters keep what was set last.
//
// Own operations: "CDepthStream::GetDefaultPostProcessingMode" (value
// "CDepthStream::GetDefaultPostProcessingMode.mode", default 255), "CDepthStream::StartMipi",
// "CDepthStream::StopMipi"; "CDepthStream::Init" [format, post-processing, number] for its
// initialisation with an output format.
#include "SimStreamEngine.h"

namespace ZelSim
{

    class SimDepthStream final : public WithCropping<SimFilterStream<ZelDev::CDepthStream>>
    {
    public:
        using WithCropping::WithCropping;
        using WithCropping::Init;

        // Its own operations and values beside those of its layers.
        static Args Operations()
        {
            return Joined(WithCropping::Operations(),
                          {"GetDefaultPostProcessingMode", "StartMipi", "StopMipi"});
        }
        static Args Values() { return Joined(WithCropping::Values(), {"GetDefaultPostProcessingMode.mode"}); }

        CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) override
        {
            return Act("Init", {Arg(format), Arg(postProcessing), Arg(number)}, [this] { mEngine->Init(); });
        }
        CZelError GetDefaultPostProcessingMode(uint32_t& mode) override
        {
            CZelError e = Call(Op("GetDefaultPostProcessingMode"));
            if (!Failed(e))
                mode = static_cast<uint32_t>(GetInt(Op("GetDefaultPostProcessingMode.mode"), 255));
            return e;
        }
        CZelError StartMipi() override { return Call(Op("StartMipi")); }
        CZelError StopMipi() override { return Call(Op("StopMipi")); }
    };

    ZEL_SIM_STREAM_KIND(CDepthStream, SimDepthStream, 1, ImageFrames)
}
