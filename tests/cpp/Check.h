// The small checking harness of the compiled tests.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

#include "SimLog.h"

namespace ZelTest
{
    // Failed checks so far.
    inline int& Failures()
    {
        static int failures = 0;
        return failures;
    }

    // Waits until `condition` holds, at most `timeout` (generous: a slow or loaded machine only
    // takes longer, it never fails); returns whether it held.
    template <typename Condition>
    bool WaitUntil(Condition condition, std::chrono::steady_clock::duration timeout = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The program's log records go to a file of this process in the temporary folder, removed
    // when the program ends: runs at the same time (two builds' tests, two clones) never share
    // one, and none is left behind.
    class OwnLog
    {
    public:
        explicit OwnLog(const char* program)
            : mPath(std::filesystem::temp_directory_path() /
                    (std::string(program) + "-" + std::to_string(getpid()) + ".log"))
        {
            ZelCommonSim::SetLogPath(mPath.string());
        }
        ~OwnLog()
        {
            std::error_code ignored;
            std::filesystem::remove(mPath, ignored);
        }
        OwnLog(const OwnLog&) = delete;
        OwnLog& operator=(const OwnLog&) = delete;

    private:
        const std::filesystem::path mPath;
    };

    inline void Check(bool condition, const char* what, int line)
    {
        if (condition)
            return;
        ++Failures();
        std::printf("FAILED (line %d): %s\n", line, what);
    }
}

#define CHECK(c) ::ZelTest::Check((c), #c, __LINE__)
