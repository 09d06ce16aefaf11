// The device SDK's common utilities: TIFF file access and the logger.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace ZelCommon
{
    // Writes go through the static Write, so a record is logged without making a CLogger object.
    class CLogger
    {
    public:
        // The values rise with severity, from eTrace at 0 to eFatal at 5, so a plain integer
        // comparison puts them in order.
        enum ESeverity : int
        {
            eTrace = 0,
            eDebug = 1,
            eInfo = 2,
            eWarning = 3,
            eError = 4,
            eFatal = 5,
        };

        // Writes one record; returns false when it could not be written.
        static bool Write(const std::string& message, ESeverity severity, const std::string& source);
    };

    class CTiffFile
    {
    public:
        // The result of Write, ReadHeader and ReadData; eOK (0) is the only success value, and any
        // other value names the step or check that failed.
        enum EError : int
        {
            eOK = 0,
            eOpenFailed = 1,
            eWriteFailed = 2,
            eReadFailed = 3,
            eBadArguments = 4,
            eUnsupportedFormat = 5,
        };

        // Write takes the pixel layout from this, and ReadHeader reports it back next to
        // bytesPerPixel.
        enum ETiffFormat : int
        {
            eGray8 = 0,
            eGray16 = 1,
            eGray32 = 2,
            eRGB24 = 3,
            eRGBA32 = 4,
        };

        // A value as the sensor reported it and as it was requested.
        template <typename T>
        struct CPair
        {
            // When T is itself a CPair, as in Resolution or Gain, each of these fields holds a
            // whole inner pair, and the inner fields are again named Actual and Requested.
            T Actual;
            T Requested;
        };

        // These three enumerations each list only the values that CMetaData's constructor uses as
        // its defaults, plus ePlanarContig and ePlanarSeparate.
        enum ECompression : int32_t { eCompressionNone = 0 };
        enum EPlanarConfig : int32_t { ePlanarContig = 1, ePlanarSeparate = 2, ePlanarDefault = 3 };
        enum EQuality : int32_t { eQualityDefault = 100 };

        // Metadata stored with an image.
        struct CMetaData
        {
            CPair<std::string> Software;
            CPair<CPair<uint32_t>> Resolution;
            CPair<uint32_t> Depth;
            CPair<std::string> Model;
            CPair<int16_t> Orientation;
            CPair<ECompression> Compression;
            CPair<EPlanarConfig> PlanarConfig;
            CPair<std::string> Description;
            CPair<std::string> DateTime;
            CPair<EQuality> Quality;
            CPair<int16_t> Sensitivity;
            CPair<uint32_t> ChannelId;
            CPair<uint64_t> Timestamp;
            CPair<uint32_t> FrameIndex;
            CPair<uint32_t> Exposure;
            CPair<CPair<float>> Gain;
            CPair<CPair<float>> Temperature;
            CPair<CPair<uint32_t>> Offset;
            CPair<CPair<double>> Focal;
            CPair<CPair<double>> Principal;
            CPair<CPair<double>> Distortion;
            CPair<CPair<double>> Baseline;
            CPair<double> Scale;
            CPair<int16_t> Projector;
            CPair<uint32_t> Format;
            CPair<uint32_t> BytesPerPixel;
            CPair<std::string> Comment;

            // The string fields stay empty. Most numeric fields start at the largest value of a
            // type, but not always their own: Depth holds uint16_t's maximum (65535) in a
            // uint32_t, and Orientation holds int16_t's maximum. Sensitivity and Projector start
            // at 0, and the enum fields start at their named defaults.
            CMetaData()
            {
                const uint32_t u32 = std::numeric_limits<uint32_t>::max();
                const float f = std::numeric_limits<float>::max();
                // The double fields are set to float's maximum (about 3.4e38) widened to double,
                // not to double's maximum, so any check for an untouched value must compare
                // against this number.
                const double d = static_cast<double>(f);
                Resolution = {{u32, u32}, {u32, u32}};
                // 65535 here, not the 4294967295 that the other uint32_t fields get.
                Depth = {std::numeric_limits<uint16_t>::max(), std::numeric_limits<uint16_t>::max()};
                Orientation = {std::numeric_limits<int16_t>::max(), std::numeric_limits<int16_t>::max()};
                Compression = {eCompressionNone, eCompressionNone};
                PlanarConfig = {ePlanarDefault, ePlanarDefault};
                Quality = {eQualityDefault, eQualityDefault};
                // Zero, unlike the maxima around it, so an untouched Sensitivity cannot be told
                // apart from a real 0.
                Sensitivity = {0, 0};
                ChannelId = {u32, u32};
                Timestamp = {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()};
                FrameIndex = {u32, u32};
                Exposure = {u32, u32};
                Gain = {{f, f}, {f, f}};
                Temperature = {{f, f}, {f, f}};
                Offset = {{u32, u32}, {u32, u32}};
                Focal = {{d, d}, {d, d}};
                Principal = {{d, d}, {d, d}};
                Distortion = {{d, d}, {d, d}};
                Baseline = {{d, d}, {d, d}};
                Scale = {d, d};
                Projector = {0, 0};
                Format = {u32, u32};
                BytesPerPixel = {u32, u32};
            }
        };

        // Reads width*height pixels of the given format from data and writes them with metaData.
        static EError Write(const std::string& fileName, const void* data, uint32_t width, uint32_t height,
                            ETiffFormat format, const CMetaData& metaData, uint64_t value, const std::string& text);
        // Fills the dimensions, format and metaData through its reference parameters without
        // reading the pixels. Callers should read them only when the result is eOK.
        static EError ReadHeader(const std::string& fileName, uint32_t& width, uint32_t& height,
                                 uint32_t& bytesPerPixel, ETiffFormat& format, CMetaData& metaData);
        // Allocates width*height*bytesPerPixel bytes into `buffer`; release it with FreeData.
        static EError ReadData(const std::string& fileName, uint8_t*& buffer, uint32_t& width, uint32_t& height,
                               uint32_t& bytesPerPixel);
        static void FreeData(uint8_t* buffer);
    };
}
