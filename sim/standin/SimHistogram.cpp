// The stand-in's histogram frames.
//
// Frame n (FrameIndex n) holds "histogram.regions" regions (number, default 2) of
// "histogram.bins" bins each (number, default 4). Region r of frame n:
//   first corner   X 10 * r,      Y n mod 65536
//   second corner  X 10 * r + 9,  Y (n + 9) mod 65536
//   bins           n + r * bins + b for bin b (mod 2^32)
//   accumulator    the sum of its bins (mod 2^32)
// "histogram.region<r>" (list of reals) replaces region r of every frame (while r is below the
// number of regions): [first X, first Y, second X, second Y, accumulator, bin 0, bin 1, ...];
// coordinates are taken mod 65536, the other values mod 2^32; regions 0 to 63 can be replaced. Values
// are read for each frame. The stream has no operations of its own.
#include <string>
#include <vector>

#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        // The regions "histogram.region<r>" can replace.
        constexpr int kScriptedRegions = 64;

        uint16_t Coordinate(double value) { return static_cast<uint16_t>(static_cast<long long>(value)); }
        uint32_t Number(double value) { return static_cast<uint32_t>(static_cast<long long>(value)); }

        ZelDev::CHistogramROI MadeRegion(uint32_t index, uint32_t r, uint32_t bins)
        {
            ZelDev::CHistogramROI region;
            region.TopLeft = ZelDev::CPoint<uint16_t, 2>(static_cast<uint16_t>(10 * r), static_cast<uint16_t>(index));
            region.BottomRight =
                ZelDev::CPoint<uint16_t, 2>(static_cast<uint16_t>(10 * r + 9), static_cast<uint16_t>(index + 9));
            for (uint32_t b = 0; b < bins; ++b)
            {
                region.Histogram.push_back(index + r * bins + b);
                region.Accumulator += region.Histogram.back();
            }
            return region;
        }

        // The region a scripted list describes (missing values read as 0).
        ZelDev::CHistogramROI ScriptedRegion(const std::vector<double>& values)
        {
            auto at = [&values](size_t i) { return i < values.size() ? values[i] : 0.0; };
            ZelDev::CHistogramROI region;
            region.TopLeft = ZelDev::CPoint<uint16_t, 2>(Coordinate(at(0)), Coordinate(at(1)));
            region.BottomRight = ZelDev::CPoint<uint16_t, 2>(Coordinate(at(2)), Coordinate(at(3)));
            region.Accumulator = Number(at(4));
            for (size_t i = 5; i < values.size(); ++i)
                region.Histogram.push_back(Number(values[i]));
            return region;
        }

        class SimHistogramFrame : public ZelDev::CHistogramFrame
        {
        private:
            LiveToken mToken{LiveFrames()};
        };
    }

    std::shared_ptr<ZelDev::CHistogramFrame> MakeHistogramFrame(uint32_t index, uint32_t, uint32_t)
    {
        auto frame = std::make_shared<SimHistogramFrame>();
        const long long regions = GetInt("histogram.regions", 2);
        const auto bins = static_cast<uint32_t>(GetInt("histogram.bins", 4));
        for (uint32_t r = 0; static_cast<long long>(r) < regions; ++r)
        {
            const std::vector<double> scripted = GetList("histogram.region" + std::to_string(r), {});
            frame->Histograms.push_back(scripted.empty() ? MadeRegion(index, r, bins) : ScriptedRegion(scripted));
        }
        return frame;
    }

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value, [] {
            Args keys{"histogram.regions", "histogram.bins"};
            for (int r = 0; r < kScriptedRegions; ++r)
                keys.push_back("histogram.region" + std::to_string(r));
            return keys;
        }());
    }

    ZEL_SIM_STREAM_KIND(CHistogramStream, SimFrameStream<ZelDev::CHistogramStream>, 0, FramesOf<&MakeHistogramFrame>)
}
