// The stand-in's injection streams and their frames. The stream delivers no frames: it has the
// operations every stream has (SimStreamEngine.h) and these.
//
// "CInjectionStream::CreateFrame" [capacity] gives an image frame of format
// "CInjectionStream::CreateFrame.format" (default 0, Empty) whose buffer holds
// "CInjectionStream::CreateFrame.capacity" bytes when that value is set (to hand out a frame
// smaller than asked), the capacity asked otherwise; its DataSize() is the buffer's size and its
// sizes are 0. Empty result: success without a frame.
// "CInjectionStream::InjectFrame" journals what it was given: [width, height, source width,
// source height, offset x, offset y, data size, format, CRC-32 of the first data-size bytes of
// the buffer] (the CRC as zlib computes it, in decimal), or ["none"] for an empty handle. A data
// size beyond the buffer of a frame the stream made is journaled with the CRC "overrun" and no
// byte outside the buffer is read. The stream keeps no injected frame. It takes
// "CInjectionStream::InjectFrame.delay_ms" milliseconds (default 0) to answer; a negative value
// holds it until the value is set otherwise or cleared.
// Live counter: "frame" (each frame the stream made, while any share of it exists).
#include <array>

#include "SimStreamEngine.h"

namespace ZelSim
{
    namespace
    {
        class SimInjectionFrame final : public ZelDev::CImageFrame
        {
        public:
            SimInjectionFrame(uint32_t capacity, int format) : mStorage(new uint8_t[capacity ? capacity : 1])
            {
                mFormat = static_cast<ZelDev::EImageFormat>(format);
                mBytesPerPixel = FrameBytesPerPixel(format);
                mData = mStorage.get();
                mDataSize = capacity;
                mCapacity = capacity;
            }

            uint64_t Capacity() const { return mCapacity; }

        private:
            std::unique_ptr<uint8_t[]> mStorage;
            uint64_t mCapacity = 0;
            LiveToken mToken{LiveFrames()};
        };

        uint32_t Crc32(const uint8_t* data, uint64_t size)
        {
            static const std::array<uint32_t, 256> table = [] {
                std::array<uint32_t, 256> t{};
                for (uint32_t i = 0; i < 256; ++i)
                {
                    uint32_t c = i;
                    for (int k = 0; k < 8; ++k)
                        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                    t[i] = c;
                }
                return t;
            }();
            uint32_t crc = 0xFFFFFFFFu;
            for (uint64_t i = 0; i < size; ++i)
                crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
            return crc ^ 0xFFFFFFFFu;
        }
    }

    std::shared_ptr<ZelDev::CImageFrame> MakeInjectionFrame(uint32_t capacity)
    {
        const auto granted = static_cast<uint32_t>(GetInt("CInjectionStream::CreateFrame.capacity", capacity));
        const auto format = static_cast<int>(GetInt("CInjectionStream::CreateFrame.format", 0));
        return std::make_shared<SimInjectionFrame>(granted, format);
    }

    Args DescribeInjectedFrame(const std::shared_ptr<ZelDev::CImageFrame>& frame)
    {
        if (!frame)
            return {"none"};
        const auto* own = dynamic_cast<const SimInjectionFrame*>(frame.get());
        const uint64_t size = frame->DataSize();
        const bool overrun = own && size > own->Capacity();
        const ZelDev::CImageFrame& f = *frame;
        return {Arg(f.Width()),       Arg(f.Height()),  Arg(f.SourceWidth()), Arg(f.SourceHeight()),
                Arg(f.OffsetX()),     Arg(f.OffsetY()), Arg(size),            Arg(static_cast<int>(f.Format())),
                overrun ? "overrun" : Arg(Crc32(f.GetData(), size))};
    }

    // Makes empty frames and takes filled ones (described above).
    class SimInjectionStream final : public SimBaseStream<ZelDev::CInjectionStream>
    {
    public:
        using SimBaseStream::SimBaseStream;

        // Its own operations and values beside those of its layers.
        static Args Operations() { return Joined(SimBaseStream::Operations(), {"CreateFrame", "InjectFrame"}); }
        static Args Values()
        {
            return Joined(SimBaseStream::Values(),
                          {"CreateFrame.capacity", "CreateFrame.format", "InjectFrame.delay_ms"});
        }

        CZelError CreateFrame(std::shared_ptr<ZelDev::CImageFrame>& frame, uint32_t capacity) override
        {
            CZelError e = Call(Op("CreateFrame"), {Arg(capacity)});
            if (!Failed(e) && !TakeEmpty(Op("CreateFrame")))
                frame = MakeInjectionFrame(capacity);
            return e;
        }
        CZelError InjectFrame(std::shared_ptr<ZelDev::CImageFrame> frame) override
        {
            CZelError e = Call(Op("InjectFrame"), DescribeInjectedFrame(frame));
            TakeTime(Op("InjectFrame.delay_ms"));
            return e;
        }
    };

    ZEL_SIM_STREAM_KIND(CInjectionStream, SimInjectionStream, 0, NoFrames)
}
