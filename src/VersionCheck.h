// The interpreter version test of the module entry.
#pragma once

#include <cstring>
#include <string>

namespace ZelPy
{
    // The interpreter series the module is built for.
    constexpr const char* kCompiledPythonVersion = "3.10";

    // True when the interpreter's version text belongs to the series: the prefix matches and is
    // not followed by another digit ("3.10.12" passes, "3.100.0" and "3.11.4" do not).
    inline bool PythonVersionMatches(const char* runtimeVersion, const char* compiledVersion = kCompiledPythonVersion)
    {
        const size_t length = std::strlen(compiledVersion);
        if (std::strncmp(runtimeVersion, compiledVersion, length) != 0)
            return false;
        const char next = runtimeVersion[length];
        return !(next >= '0' && next <= '9');
    }
}
