// What the stand-in logger has written, for the tests.
#pragma once

#include <string>
#include <vector>

namespace ZelCommonSim
{
    struct LogRecord
    {
        int severity;
        std::string source;
        std::string message;
    };

    // Records written by this process since the last ClearLog, read back from the log file.
    std::vector<LogRecord> ReadLog();
    void ClearLog();
    std::string LogPath();
    void SetLogPath(const std::string& path);
}
