// The stand-in's CNN streams, their frames, and what a CNN stream's WriteData records. The
// stream's own operations: "CCnnStream::StopNetwork", "CCnnStream::WriteData" (below).
//
// Frame n (FrameIndex n) carries, with the values read for each frame:
//   engine type     "cnn.engine" (number, default 1 "Synopsys")
//   NetworkId       "cnn.network" (number, default 7); FrameId n
//   NumOfTails      "cnn.tails" (number, default 2; at most 30, below 0 taken as 0)
//   tail i          ElementSize 1 << (i mod 3), ElementCount 10 * (i + 1) + n, Width 4 + i,
//                   Height 2 + i, Inputs i + 1; engine fields: Synopsys Scale 0.5 + i,
//                   AllocCount 100 + i, ValidCount n + i, BboxScale 8, ConfidenceScale 16; Ceva
//                   (any other engine) FracBits n + i
//   OffsetToBlob[i] the sum of ElementSize * ElementCount of the tails before i
//   TotalResultSize that sum over every tail
// The header entries past NumOfTails are zero.
//
// "CCnnStream::WriteData" [name, descriptor, element bits, count, checksum, extra, first values]:
//   descriptor      "Width,Height,Format,X,Y,Stride,BufferHeight,BitsPerPixel,RealBitsMask,
//                   NumInterleaveImages,InterleaveMode"
//   element bits    8, 16 or 32 (the overload the module called)
//   checksum        the sum of (k + 1) * value[k] over the count values, modulo 2^64
//   first values    the first (up to) 8 values, comma-separated
// Every one of the count values is read during the call.
#include <algorithm>
#include <string>

#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        class SimCnnFrame : public ZelDev::CCnnFrame
        {
        private:
            LiveToken mToken{LiveFrames()};
        };

        constexpr uint32_t kShownValues = 8;
    }

    std::shared_ptr<ZelDev::CCnnFrame> MakeCnnFrame(uint32_t index, uint32_t, uint32_t)
    {
        using Engine = ZelDev::CCnnLoadParams::ECnnNetworkEngineType;
        auto frame = std::make_shared<SimCnnFrame>();
        frame->EngineType = static_cast<Engine>(GetInt("cnn.engine", ZelDev::CCnnLoadParams::eSynopsys));
        ZelDev::CCnnFrame::CCnnFrameHdr& header = frame->FrameHeader;
        header.NetworkId = static_cast<int32_t>(GetInt("cnn.network", 7));
        header.FrameId = static_cast<int32_t>(index);
        const long long tails = std::clamp<long long>(GetInt("cnn.tails", 2), 0, ZelDev::CCnnFrame::kMaxTails);
        header.NumOfTails = static_cast<uint32_t>(tails);
        const auto n = static_cast<int32_t>(index);
        uint32_t offset = 0;
        for (int32_t i = 0; i < tails; ++i)
        {
            ZelDev::CCnnTailHdr& tail = header.TailHeader[i];
            tail.ElementSize = 1 << (i % 3);
            tail.ElementCount = 10 * (i + 1) + n;
            tail.Width = 4 + i;
            tail.Height = 2 + i;
            tail.Inputs = i + 1;
            if (frame->EngineType == ZelDev::CCnnLoadParams::eSynopsys)
            {
                tail.CnnFields.Synopsys.Scale = 0.5f + static_cast<float>(i);
                tail.CnnFields.Synopsys.AllocCount = 100 + i;
                tail.CnnFields.Synopsys.ValidCount = n + i;
                tail.CnnFields.Synopsys.BboxScale = 8;
                tail.CnnFields.Synopsys.ConfidenceScale = 16;
            }
            else
                tail.CnnFields.Ceva.FracBits = n + i;
            header.OffsetToBlob[i] = offset;
            offset += static_cast<uint32_t>(tail.ElementSize * tail.ElementCount);
        }
        header.TotalResultSize = offset;
        return frame;
    }

    template <class T>
    Args CnnWriteArgs(const std::string& name, const ZelDev::CCnnImageDescriptor& d, const T* data, uint32_t count,
                      int32_t extra)
    {
        const std::string descriptor = Arg(d.Width) + "," + Arg(d.Height) + "," + Arg(d.Format) + "," + Arg(d.X) +
                                       "," + Arg(d.Y) + "," + Arg(d.Stride) + "," + Arg(d.BufferHeight) + "," +
                                       Arg(d.BitsPerPixel) + "," + Arg(d.RealBitsMask) + "," +
                                       Arg(d.NumInterleaveImages) + "," + Arg(d.InterleaveMode);
        uint64_t checksum = 0;
        std::string shown;
        for (uint32_t k = 0; k < count; ++k)
        {
            checksum += (uint64_t{k} + 1) * data[k];
            if (k < kShownValues)
                shown += (k ? "," : "") + Arg(data[k]);
        }
        return {name, descriptor, Arg(8 * sizeof(T)), Arg(count), Arg(checksum), Arg(extra), shown};
    }

    class SimCnnStream final : public SimFrameStream<ZelDev::CCnnStream>
    {
    public:
        using SimFrameStream::SimFrameStream;

        // Its own operations beside those of its layers.
        static Args Operations() { return Joined(SimFrameStream::Operations(), {"StopNetwork", "WriteData"}); }

        CZelError StopNetwork() override { return Call(Op("StopNetwork")); }
        CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                            const uint32_t* data, uint32_t count, int32_t extra) override
        {
            return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
        }
        CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                            const uint16_t* data, uint32_t count, int32_t extra) override
        {
            return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
        }
        CZelError WriteData(const std::string& name, const ZelDev::CCnnImageDescriptor& descriptor,
                            const uint8_t* data, uint32_t count, int32_t extra) override
        {
            return Call(Op("WriteData"), CnnWriteArgs(name, descriptor, data, count, extra));
        }
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value,{"cnn.engine", "cnn.network", "cnn.tails"});
    }

    ZEL_SIM_STREAM_KIND(CCnnStream, SimCnnStream, 0, FramesOf<&MakeCnnFrame>)
}
