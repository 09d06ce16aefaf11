// TIFF files through libtiff. The format Write receives is the SDK image format number; its pixel
// size is the SDK's (SimImageFormats.h), and a number that is no pixel format is refused. The
// format number, the 64-bit value and the text are kept in the file's description
// ("ZelFormat=<n>;Value=<v>;Text=<t>"), so that a file written by Write reads back with the same
// format and pixel size.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tiffio.h>

#include "SimImageFormats.h"
#include "SimTiff.h"
#include "ZelCommon.h"

namespace ZelCommon
{
    namespace
    {
        // Deleter for the unique_ptr handles, so each early return below closes the open TIFF
        // through TIFFClose.
        struct Closer
        {
            void operator()(TIFF* t) const { TIFFClose(t); }
        };

        // Has libtiff's handler signature and discards the message, so a libtiff problem shows up
        // only as the EError returned.
        void quiet(const char*, const char*, va_list) {}

        // Counts buffers that ReadData allocated and FreeData has not yet released;
        // TiffBuffersLive reports it. It is atomic so concurrent reads and frees keep the count
        // exact.
        std::atomic<long long> gBuffersLive{0};
    }

    CTiffFile::EError CTiffFile::Write(const std::string& fileName, const void* data, uint32_t width, uint32_t height,
                                       ETiffFormat format, const CMetaData& metaData, uint64_t value,
                                       const std::string& text)
    {
        (void)metaData;
        if (!data || width == 0 || height == 0)
            return eBadArguments;
        // A result of 0 means the number is not a pixel format, and the call returns before any
        // file is created.
        const uint32_t bpp = ZelSim::BytesPerPixelOfFormat(static_cast<int>(format));
        if (bpp == 0)
            return eUnsupportedFormat;
        // The libtiff handlers are process-wide, so they are set again before each open.
        TIFFSetErrorHandler(quiet);
        TIFFSetWarningHandler(quiet);
        std::unique_ptr<TIFF, Closer> tiff(TIFFOpen(fileName.c_str(), "w"));
        if (!tiff)
            return eOpenFailed;
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, height);
        // Three bytes per pixel becomes three 8-bit RGB samples. Any other size becomes one grey
        // sample of 8 * bpp bits. For example, bpp 2 gives one 16-bit sample and bpp 4 gives one
        // 32-bit sample.
        TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, bpp == 3 ? 3 : 1);
        TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, bpp == 3 ? 8 : 8 * bpp);
        TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, bpp == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        // One strip holds the whole image.
        TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, height);
        // For example, format 5, value 42 and text "abc" give "ZelFormat=5;Value=42;Text=abc"; the
        // text is appended unchanged.
        std::string description = "ZelFormat=" + std::to_string(static_cast<int>(format)) +
                                  ";Value=" + std::to_string(value) + ";Text=" + text;
        TIFFSetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, description.c_str());
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Rows are packed with no padding, so data must hold width * height * bpp bytes; for
        // example, width 640 at bpp 2 gives 1280 bytes per row.
        const size_t row = static_cast<size_t>(width) * bpp;
        // TIFFWriteScanline takes a non-const pointer, hence the const_cast. The first row that
        // fails ends the call with eWriteFailed.
        for (uint32_t y = 0; y < height; ++y)
            if (TIFFWriteScanline(tiff.get(), const_cast<uint8_t*>(bytes + y * row), y, 0) < 0)
                return eWriteFailed;
        return eOK;
    }

    CTiffFile::EError CTiffFile::ReadHeader(const std::string& fileName, uint32_t& width, uint32_t& height,
                                            uint32_t& bytesPerPixel, ETiffFormat& format, CMetaData& metaData)
    {
        TIFFSetErrorHandler(quiet);
        TIFFSetWarningHandler(quiet);
        std::unique_ptr<TIFF, Closer> tiff(TIFFOpen(fileName.c_str(), "r"));
        if (!tiff)
            return eOpenFailed;
        uint32_t w = 0, h = 0;
        uint16_t bits = 0, samples = 1;
        TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
        // The defaulted getters give libtiff's defaults when a tag is absent. For example, with 1
        // bit per sample, bits / 8 is 0, so bytesPerPixel is 0, which ReadData refuses.
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
        width = w;
        height = h;
        // For example, 8 bits and 3 samples give 3 bytes, and 16 bits and 1 sample give 2.
        bytesPerPixel = static_cast<uint32_t>(bits / 8) * samples;
        char* description = nullptr;
        // Stays -1 when there is no description or it lacks the "ZelFormat=" prefix. atoi stops at
        // the first ';', so "ZelFormat=5;Value=..." yields 5.
        int formatNumber = -1;
        if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEDESCRIPTION, &description) && description &&
            std::strncmp(description, "ZelFormat=", 10) == 0)
            formatNumber = std::atoi(description + 10);
        format = static_cast<ETiffFormat>(formatNumber);
        // Both members of each pair get the same value; -1 converts to 4294967295 here.
        metaData.Format = {static_cast<uint32_t>(formatNumber), static_cast<uint32_t>(formatNumber)};
        metaData.BytesPerPixel = {bytesPerPixel, bytesPerPixel};
        return eOK;
    }

    // The file is opened twice, once inside ReadHeader and again here for the pixels. The caller
    // releases the buffer through FreeData so that gBuffersLive stays right.
    CTiffFile::EError CTiffFile::ReadData(const std::string& fileName, uint8_t*& buffer, uint32_t& width,
                                          uint32_t& height, uint32_t& bytesPerPixel)
    {
        buffer = nullptr;
        ETiffFormat format;
        CMetaData meta;
        EError header = ReadHeader(fileName, width, height, bytesPerPixel, format, meta);
        if (header != eOK)
            return header;
        // Refuses an empty image, and samples narrower than a byte, before anything is allocated.
        if (width == 0 || height == 0 || bytesPerPixel == 0)
            return eUnsupportedFormat;
        std::unique_ptr<TIFF, Closer> tiff(TIFFOpen(fileName.c_str(), "r"));
        if (!tiff)
            return eOpenFailed;
        const size_t row = static_cast<size_t>(width) * bytesPerPixel;
        // The scanline size libtiff computes must equal the packed row. For example, 12-bit
        // samples give bytesPerPixel 1 but 1.5 * width bytes per scanline, so the file is refused.
        if (static_cast<size_t>(TIFFScanlineSize(tiff.get())) != row)
            return eUnsupportedFormat;
        buffer = new uint8_t[row * height];
        ++gBuffersLive;
        for (uint32_t y = 0; y < height; ++y)
            if (TIFFReadScanline(tiff.get(), buffer + y * row, y, 0) < 0)
                return eReadFailed;
        return eOK;
    }

    void CTiffFile::FreeData(uint8_t* buffer)
    {
        // A null pointer leaves the count unchanged.
        if (buffer)
            --gBuffersLive;
        delete[] buffer;
    }
}

namespace ZelCommonSim
{
    long long TiffBuffersLive() { return ZelCommon::gBuffersLive; }

    std::string TiffDescription(const std::string& path)
    {
        // A captureless lambda converts to the plain function pointer that libtiff's handler
        // setters take.
        auto quiet = [](const char*, const char*, va_list) {};
        TIFFSetErrorHandler(quiet);
        TIFFSetWarningHandler(quiet);
        // This raw handle is closed by hand on the path that opened it.
        TIFF* tiff = TIFFOpen(path.c_str(), "r");
        if (!tiff)
            return "";
        char* description = nullptr;
        std::string text;
        if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &description) && description)
            text = description;
        TIFFClose(tiff);
        return text;
    }
}
