// What the stand-in's TIFF writer stored beside the pixels, for the tests.
#pragma once

#include <string>

namespace ZelCommonSim
{
    // The file's description ("ZelFormat=<n>;Value=<v>;Text=<t>" for files the writer made); ""
    // when the file cannot be read or has none.
    std::string TiffDescription(const std::string& path);
}
