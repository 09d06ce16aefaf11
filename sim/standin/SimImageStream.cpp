// The stand-in's image streams: their frames are images (SimStreams.h: the pattern; default
// format 101 "Y", 1 byte per pixel). "CImageStream::Init" [format, post-processing, number] for
// the initialisation with an output format.
#include "SimStreamEngine.h"

namespace ZelSim
{

    class SimImageStream final : public WithFlagStart<WithCropping<SimFrameStream<ZelDev::CImageStream>>>
    {
    public:
        using WithFlagStart::WithFlagStart;
        using WithFlagStart::Init;

        CZelError Init(EOutputFormat format, EPostProcessing postProcessing, uint32_t number) override
        {
            return Act("Init", {Arg(format), Arg(postProcessing), Arg(number)}, [this] { mEngine->Init(); });
        }
    };

    ZEL_SIM_STREAM_KIND(CImageStream, SimImageStream, 101, ImageFrames)
}
