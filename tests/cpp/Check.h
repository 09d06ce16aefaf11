// The small checking harness of the compiled tests.
#pragma once

#include <cstdio>

namespace ZelTest
{
    // Failed checks so far.
    inline int& Failures()
    {
        static int failures = 0;
        return failures;
    }

    inline void Check(bool condition, const char* what, int line)
    {
        if (condition)
            return;
        ++Failures();
        std::printf("FAILED (line %d): %s\n", line, what);
    }
}

#define CHECK(c) ::ZelTest::Check((c), #c, __LINE__)
