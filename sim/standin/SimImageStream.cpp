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

    template <>
    struct Kind<ZelDev::CImageStream> : ImageFrames
    {
        static constexpr const char* kName = "CImageStream";
        static constexpr int kFormat = 101;
    };

    namespace
    {
        const KeyDeclaration kStreamKeys = DeclareStreamKeys<SimImageStream>();
    }

    template <>
    std::shared_ptr<ZelDev::CImageStream> MakeStream<ZelDev::CImageStream>(const StreamOrigin& origin)
    {
        return MakeAttached<SimImageStream>(origin);
    }
}
