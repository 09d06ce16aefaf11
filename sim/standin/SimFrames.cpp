// The stand-in's image frames with their pixel pattern, and the metadata every frame gets.
#include "SimFrames.h"

#include <cstring>

#include "SimImageFormats.h"

namespace ZelSim
{
    namespace
    {
        // Each name is a scriptable value "frame.<name>" and a member that Apply can override.
        const char* const kMetaMembers[] = {
            "Timestamp", "FrameIndex", "ChunkIndex", "Valid", "Score", "ServiceTimestamp", "StreamTimestamp",
            "CalibrationTemperature", "WasRecorded", "ActiveProjector", "ProjectorLevel", "ProjectorType",
        };

        // Bools take any nonzero value as true; other members convert through unsigned long long,
        // so -1 stored into a uint32_t member reads 4294967295.
        template <typename T>
        void Store(T& member, long long value)
        {
            if constexpr (std::is_same_v<T, bool>)
                member = value != 0;
            else
                member = static_cast<T>(static_cast<unsigned long long>(value));
        }

        // Pixel values wrap at the type's width: with uint8_t and seed 250, pixel 10 holds 4.
        template <typename T>
        void FillLinear(uint8_t* data, size_t count, uint32_t seed)
        {
            T* items = reinterpret_cast<T*>(data);
            T value = static_cast<T>(seed);
            for (size_t i = 0; i < count; ++i)
                items[i] = static_cast<T>(value + static_cast<T>(i));
        }
    }

    namespace
    {
        const KeyDeclaration kMetaKeys(KeyKind::Value, [] {
            Args keys;
            for (const char* member : kMetaMembers)
                keys.push_back(std::string("frame.") + member);
            return keys;
        }());
    }

    // Only members with a scripted value become overrides, each read as a number, so Apply later
    // needs no lookups.
    FrameMeta FrameMeta::Read()
    {
        FrameMeta meta;
        for (const char* member : kMetaMembers)
        {
            Value v;
            if (GetValue(std::string("frame.") + member, v))
                meta.overrides.emplace_back(member, GetInt(std::string("frame.") + member, 0));
        }
        return meta;
    }

    void FrameMeta::Apply(ZelDev::CBaseFrame& frame, uint32_t index) const
    {
        // Defaults follow the index: index 3 gives Timestamp 3000, ServiceTimestamp 3001,
        // StreamTimestamp 3002; these are set before the overrides, so an overridden Timestamp
        // leaves the other two as computed.
        frame.Timestamp = static_cast<uint64_t>(index) * 1000;
        frame.FrameIndex = index;
        frame.ChunkIndex = 0;
        frame.Valid = true;
        frame.Score = 100;
        frame.ServiceTimestamp = frame.Timestamp + 1;
        frame.StreamTimestamp = frame.Timestamp + 2;
        frame.CalibrationTemperature = 25;
        frame.WasRecorded = false;
        frame.ActiveProjector = 0;
        frame.ProjectorLevel = 0;
        frame.ProjectorType = 0;
        for (const auto& [member, value] : overrides)
        {
            if (member == "Timestamp") Store(frame.Timestamp, value);
            else if (member == "FrameIndex") Store(frame.FrameIndex, value);
            else if (member == "ChunkIndex") Store(frame.ChunkIndex, value);
            else if (member == "Valid") Store(frame.Valid, value);
            else if (member == "Score") Store(frame.Score, value);
            else if (member == "ServiceTimestamp") Store(frame.ServiceTimestamp, value);
            else if (member == "StreamTimestamp") Store(frame.StreamTimestamp, value);
            else if (member == "CalibrationTemperature") Store(frame.CalibrationTemperature, value);
            else if (member == "WasRecorded") Store(frame.WasRecorded, value);
            else if (member == "ActiveProjector") Store(frame.ActiveProjector, value);
            else if (member == "ProjectorLevel") Store(frame.ProjectorLevel, value);
            else if (member == "ProjectorType") Store(frame.ProjectorType, value);
        }
    }

    void FillPattern(uint8_t* data, uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t seed)
    {
        const size_t count = static_cast<size_t>(width) * height;
        switch (bytesPerPixel)
        {
        case 1: FillLinear<uint8_t>(data, count, seed); return;
        case 2: FillLinear<uint16_t>(data, count, seed); return;
        case 4: FillLinear<uint32_t>(data, count, seed); return;
        default: break;
        }
        // Other widths store seed + i least significant byte first: 3 bytes, seed 0, pixel 256
        // gives 00 01 00.
        for (size_t i = 0; i < count; ++i)
        {
            uint64_t value = static_cast<uint64_t>(seed) + i;
            for (uint32_t b = 0; b < bytesPerPixel; ++b, value >>= 8)
                data[i * bytesPerPixel + b] = static_cast<uint8_t>(value);
        }
    }

    uint32_t FrameBytesPerPixel(int format)
    {
        const uint32_t bytes = BytesPerPixelOfFormat(format);
        // A format with no known byte count (0) is treated as 2 bytes per pixel.
        return bytes ? bytes : 2;
    }

    SimImage::SimImage(const ImageSpec& spec, bool counted)
    {
        mWidth = spec.width;
        mHeight = spec.height;
        mFormat = static_cast<ZelDev::EImageFormat>(spec.format);
        mBytesPerPixel = FrameBytesPerPixel(spec.format);
        const size_t size = static_cast<size_t>(mWidth) * mHeight * mBytesPerPixel;
        // At least one byte is allocated so a 0 x 0 image still has a buffer; given pixels must
        // hold width * height * bytes per pixel.
        mStorage.reset(new uint8_t[size ? size : 1]);
        if (spec.pixels)
            std::memcpy(mStorage.get(), spec.pixels, size);
        else
            FillPattern(mStorage.get(), mWidth, mHeight, mBytesPerPixel, spec.seed);
        mData = mStorage.get();
        mDataSize = size;
        FrameIndex = spec.frameIndex;
        Valid = true;
        // Only counted images hold a token, so the two sides of a stereo frame add nothing to
        // "frame".
        if (counted)
            mToken.emplace(LiveFrames());
    }

    bool SimImage::Refill(const ImageSpec& spec)
    {
        // Storage is reused only for generated pixels of the same size and format; false tells the
        // caller to make a new image.
        if (spec.pixels || spec.width != mWidth || spec.height != mHeight ||
            static_cast<ZelDev::EImageFormat>(spec.format) != mFormat)
            return false;
        // Everything the constructor sets, and what a holder may have changed since.
        struct Blank : ZelDev::CBaseFrame
        {
        };
        // Assigning an empty derived type through the base operator returns every base member to
        // its default value.
        ZelDev::CBaseFrame::operator=(Blank());
        mSourceWidth = mSourceHeight = 0;
        mOffsetX = mOffsetY = 0;
        mBytesPerPixel = FrameBytesPerPixel(spec.format);
        mData = mStorage.get();
        mDataSize = static_cast<size_t>(mWidth) * mHeight * mBytesPerPixel;
        FillPattern(mStorage.get(), mWidth, mHeight, mBytesPerPixel, spec.seed);
        FrameIndex = spec.frameIndex;
        Valid = true;
        return true;
    }

    SimStereoFrame::SimStereoFrame(const ImageSpec* left, const ImageSpec* right)
    {
        if (left)
            mLeftImage = std::make_unique<SimImage>(*left, false);
        if (right)
            mRightImage = std::make_unique<SimImage>(*right, false);
        mLeft = mLeftImage.get();
        mRight = mRightImage.get();
    }

    std::shared_ptr<const ZelDev::CImageFrame> MakeImageFrame(const ImageSpec& spec)
    {
        return std::make_shared<SimImage>(spec, true);
    }

    std::shared_ptr<const ZelDev::CStereoImageFrame> MakeStereoFrame(const ImageSpec* left, const ImageSpec* right,
                                                                     uint32_t frameIndex)
    {
        auto frame = std::make_shared<SimStereoFrame>(left, right);
        // The stereo frame gets its own index; each side keeps the index of its spec.
        frame->FrameIndex = frameIndex;
        frame->Valid = true;
        return frame;
    }
}
