// What the stand-in's TIFF writer stored beside the pixels, and the reader's buffers, for the
// tests.
#pragma once

#include <string>

namespace ZelCommonSim
{
    // The file's description ("ZelFormat=<n>;Value=<v>;Text=<t>" for files the writer made); ""
    // when the file cannot be read or has none.
    std::string TiffDescription(const std::string& path);

    // How many pixel buffers ReadData handed out that FreeData has not released yet.
    long long TiffBuffersLive();
}
