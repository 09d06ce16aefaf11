// The stand-in's features-tracking streams and their frames (SimFeaturesTracking.h describes the
// frames and their values). The stream's own operation: "CFeaturesTrackingStream::Init" [output type]
// for the initialisation with an output type; it crops ("CFeaturesTrackingStream::SetCroppingROI").
#include "SimFeaturesTracking.h"

#include <algorithm>
#include <vector>

#include "SimCore.h"
#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        using ZelDev::FeaturesTracking::CParsedData;
        using ZelDev::FeaturesTracking::CProcessedData;

        class SimFeaturesTrackingFrame : public ZelDev::CFeaturesTrackingFrame
        {
        public:
            SimFeaturesTrackingFrame(uint32_t index, uint32_t width, uint32_t height)
            {
                // A negative "ft.count" clamps to 0 points.
                const uint32_t count = static_cast<uint32_t>(std::max<long long>(0, GetInt("ft.count", 4)));
                const int output = static_cast<int>(GetInt("ft.output", ZelDev::FeaturesTracking::eProcessed));
                // By default, parsed records come with any output type at or above eParsed, and
                // processed records only with eProcessed.
                const bool parsed = GetInt("ft.parsed", output >= ZelDev::FeaturesTracking::eParsed) != 0;
                const bool processed = GetInt("ft.processed", output == ZelDev::FeaturesTracking::eProcessed) != 0;
                const std::vector<double> xs = GetList("ft.x", {});
                const std::vector<double> ys = GetList("ft.y", {});
                // The first `left` points are left-image ones: count 5 gives left 3, so points 3
                // and 4 are flagged right.
                const uint32_t left = count - count / 2;

                mPoints.resize(count);
                for (uint32_t k = 0; k < count; ++k)
                {
                    CProcessedData& point = mPoints[k];
                    // Descriptor words are unique per frame and point: frame 2, point 1, word 3
                    // gives 2000 + 16 + 3 = 2019.
                    for (uint32_t w = 0; w < 16; ++w)
                        point.Descriptor[w] = index * 1000 + k * 16 + w;
                    // Only points with an entry in "ft.x" or "ft.y" take the scripted value; the
                    // rest keep the formula.
                    point.X = static_cast<float>(k < xs.size() ? xs[k] : index + k + 0.25);
                    point.Y = static_cast<float>(k < ys.size() ? ys[k] : 2.0 * k + 0.5);
                    point.Angle = 0.5f * static_cast<float>(k);
                    point.PatternSize = 31 + k;
                    point.IsRightImage = k >= left ? 1 : 0;
                    point.UniqId = index * 100 + k;
                    point.Confidence = 90 - k;
                    mParsedPoints.push_back(point);
                    // The block joins each point's 16 words in point order, so word i of the block
                    // is index * 1000 + i.
                    mBlock.insert(mBlock.end(), point.Descriptor, point.Descriptor + 16);
                }

                mKeyPointNumber = count;
                // These pointers reach into the frame's own vectors, which are not resized after
                // this, so they stay valid for the frame's life; with zero points or the record
                // kind turned off they are null.
                mParsedData = parsed && count ? mParsedPoints.data() : nullptr;
                mProcessedData = processed && count ? mPoints.data() : nullptr;
                mImageWidth = static_cast<uint16_t>(width);
                mImageHeight = static_cast<uint16_t>(height);
                mOutputType = static_cast<ZelDev::FeaturesTracking::EOutputType>(output);
                mDescriptor = GetInt("ft.descriptor", 1) != 0 && !mBlock.empty() ? mBlock.data() : nullptr;
                // The reported size defaults to the block's word count (count * 16) but can be
                // scripted apart from what the block holds.
                mDescriptorSize = static_cast<uint32_t>(
                    GetInt("ft.descriptor_size", mDescriptor ? static_cast<long long>(mBlock.size()) : 0));
                // Defaults follow the flag split: count 5 reports 2 right and 3 left.
                mRight = static_cast<uint32_t>(GetInt("ft.right", count - left));
                mLeft = static_cast<uint32_t>(GetInt("ft.left", left));
            }

            uint32_t GetKeyPointNumberRight() const override { return mRight; }
            uint32_t GetKeyPointNumberLeft() const override { return mLeft; }

        private:
            std::vector<CProcessedData> mPoints;
            std::vector<CParsedData> mParsedPoints;
            std::vector<uint32_t> mBlock;
            uint32_t mRight = 0;
            uint32_t mLeft = 0;
            // Counts the frame under "frame" for as long as it exists.
            LiveToken mToken{LiveFrames()};
        };
    }

    std::shared_ptr<ZelDev::CFeaturesTrackingFrame> MakeFeaturesTrackingFrame(uint32_t index, uint32_t width,
                                                                               uint32_t height)
    {
        return std::make_shared<SimFeaturesTrackingFrame>(index, width, height);
    }

    class SimFeaturesTrackingStream final : public WithCropping<SimFrameStream<ZelDev::CFeaturesTrackingStream>>
    {
    public:
        using WithCropping::WithCropping;
        using WithCropping::Init;

        CZelError Init(ZelDev::FeaturesTracking::EOutputType outputType) override
        {
            // The output type is journaled as the only argument, and the engine's Init runs as the
            // action.
            return Act("Init", {Arg(outputType)}, [this] { mEngine->Init(); });
        }
    };

    namespace
    {
        // Declares the frame settings so tests can script them without std::invalid_argument.
        const KeyDeclaration kValueKeys(KeyKind::Value,
            {"ft.count", "ft.output", "ft.parsed", "ft.processed", "ft.x", "ft.y", "ft.descriptor",
             "ft.descriptor_size", "ft.left", "ft.right"});
    }

    ZEL_SIM_STREAM_KIND(CFeaturesTrackingStream, SimFeaturesTrackingStream, 0, FramesOf<&MakeFeaturesTrackingFrame>)
}
