// Pixel sizes of the SDK image formats, shared by the stand-in's frames and its TIFF writer.
#pragma once

#include <cstdint>

namespace ZelSim
{
    // Bytes per pixel of an SDK image format number (ZelDev::EImageFormat); 0 for a number
    // that is no pixel format (Empty, DefaultFormat, UndefinedFormat, unknown numbers).
    inline uint32_t BytesPerPixelOfFormat(int format)
    {
        switch (format)
        {
        case 1: return 2;   // Depth
        case 2: return 3;   // BGR
        case 3: return 4;   // BGRA
        case 4: return 2;   // Disparity
        case 7: return 4;   // RGBA
        case 10: return 2;  // YUV422
        case 13: return 3;  // RGB
        case 15: return 2;  // YVU422
        case 101: return 1; // Y
        case 104:           // BayerGRBG
        case 105:           // BayerRGGB
        case 106:           // BayerBGGR
        case 107: return 1; // BayerGBRG
        case 111: return 1; // SegmentationImage
        case 300: return 2; // Y10MSB
        case 301: return 2; // YUV_10B
        case 302: return 1; // RAW8
        default: return 0;
        }
    }
}
