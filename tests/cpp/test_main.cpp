// Compiled tests of what Python cannot reach: the exception text, the error-text table and the
// interpreter version test.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Check.h"
#include "SimLog.h"
#include "VersionCheck.h"
#include "ZelException.h"

namespace
{
    // Counts the tests that added no failure.
    int gPassed = 0;

    // Returns the what() text of a thrown CException, and lets other exception types pass up. If
    // nothing is thrown it returns a marker text that no expected message equals, so the check
    // that follows fails.
    std::string messageOf(const std::function<void()>& thrower)
    {
        try
        {
            thrower();
        }
        catch (const ZelDev::CException& e)
        {
            return e.what();
        }
        return "<nothing thrown>";
    }

    bool endsWith(const std::string& s, const std::string& tail)
    {
        // The size test comes first so that the offset given to compare can never underflow.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }

    // A test passes only if the failure count is unchanged after it; a failing test prints its
    // name below its FAILED lines.
    void run(const char* name, void (*test)())
    {
        const int before = ::ZelTest::Failures();
        test();
        if (::ZelTest::Failures() == before)
            ++gPassed;
        else
            std::printf("  in %s\n", name);
    }

    void testMessageFormat()
    {
        std::string m = messageOf([] {
            throw ZelDev::CException(0x0500000C, "eServiceNotInitaliazed", "Sensor.cpp", 1234, "ZelDev-Streams",
                                     std::string("Sensor hasn't initilized"));
        });
        // The code is printed in lowercase hex without leading zeros (0x0500000C gives 0x500000c),
        // and the extra text appears in quotes after "Additional Log:".
        CHECK(m == "---- Zel Error: (eServiceNotInitaliazed - 0x500000c) was thrown in file: Sensor.cpp at line: 1234. "
                   "Additional Log: \"Sensor hasn't initilized\"");

        // The line is decimal although the code before it is hexadecimal.
        m = messageOf([] { throw ZelDev::CException(0x050000CB, "eSaveException", "f", 255, "ZelDev-Streams", std::string()); });
        // An empty extra text leaves the message ending at "line: 255. " with no Additional Log
        // part.
        CHECK(m == "---- Zel Error: (eSaveException - 0x50000cb) was thrown in file: f at line: 255. ");

        m = messageOf([] { throw ZelDev::CException(0, "err", "f", 7, "ZelDev-Streams", std::string("x")); });
        CHECK(m.find("(err - 0x0)") != std::string::npos);

        // A negative code shows the eight digits of its two's complement.
        m = messageOf([] { throw ZelDev::CException(-2, "err", "f", 1, "ZelDev-Streams", std::string("x")); });
        CHECK(m.find("(err - 0xfffffffe)") != std::string::npos);
    }

    void testTruncation()
    {
        const std::string longText(300, 'a');
        std::string formatted = messageOf([&] {
            // In the printf-style form, 300 characters formatted through "%s" come out as 253. The
            // std::string form below keeps all 300.
            throw ZelDev::CException(1, "err", "f", 1, "ZelDev-Streams", "%s", longText.c_str());
        });
        CHECK(endsWith(formatted, "\"" + std::string(253, 'a') + "\""));
        std::string whole = messageOf([&] { throw ZelDev::CException(1, "err", "f", 1, "ZelDev-Streams", longText); });
        CHECK(endsWith(whole, "\"" + longText + "\""));

        // A run-time text is data: conversions in it are never interpreted.
        std::string verbatim = messageOf([] {
            throw ZelDev::CException(1, "err", "f", 1, "ZelDev-Streams", std::string("%s%n%x"));
        });
        // The text comes out unchanged, so "%n" writes nothing and "%s" reads nothing.
        CHECK(endsWith(verbatim, "\"%s%n%x\""));
    }

    void testLogging()
    {
        // The log is cleared so that only this test's records are counted.
        ZelCommonSim::ClearLog();
        std::string m = messageOf([] { ZEL_THROW(0x05000022, "eInvalidFrameFromService", "Frame hasn't initilized"); });
        ZelDev::CException original(2, "n", "f", 3, "ZelDev-Streams", std::string("m"));
        ZelDev::CException copy(original);
        auto records = ZelCommonSim::ReadLog();
        // One record per exception built; the copy writes nothing.
        CHECK(records.size() == 2);
        if (records.size() == 2)
        {
            // The record carries severity 4 and the source argument of the exception, and its
            // message equals the what() text.
            CHECK(records[0].severity == 4);
            CHECK(records[0].source == "ZelDev-Streams");
            CHECK(records[0].message == m);
            CHECK(records[1].message == copy.what());
        }
    }

    void testErrorTable()
    {
        auto table = ZelDev::GetErrorMessageMap();
        // Checks the table's size and some sample entries; at throws if a code is absent.
        CHECK(table->size() == 163);
        CHECK(table->at(static_cast<ZelDev::EErrorCodeExt>(0x050001A3)) == "Service failed to bind nodes. ");
        CHECK(table->at(static_cast<ZelDev::EErrorCodeExt>(0x05000641)) == "Face Enrollment algorithm not started");
        CHECK(table->at(static_cast<ZelDev::EErrorCodeExt>(0x05000192)) == "Start process failed ");
        CHECK(table->at(static_cast<ZelDev::EErrorCodeExt>(0x00000014)) == "The service is in calibration mode");
        // Each call returns the same shared table.
        CHECK(ZelDev::GetErrorMessageMap().get() == table.get());

        // Ten threads fetch the table at once, and each must get the object already obtained
        // above.
        std::vector<std::thread> threads;
        std::vector<const ZelDev::MapErrorCodeString*> seen(10);
        for (int i = 0; i < 10; ++i)
            threads.emplace_back([&seen, i] { seen[i] = ZelDev::GetErrorMessageMap().get(); });
        for (auto& t : threads)
            t.join();
        for (auto* p : seen)
            CHECK(p == table.get());
    }

    void testVersionCheck()
    {
        CHECK(ZelPy::PythonVersionMatches("3.10.12 (main, Jan 1 2026) [GCC 12]"));
        CHECK(ZelPy::PythonVersionMatches("3.10"));
        CHECK(!ZelPy::PythonVersionMatches("3.11.4 (main)"));
        CHECK(!ZelPy::PythonVersionMatches("3.100.0"));
        CHECK(!ZelPy::PythonVersionMatches("3.1 (x)"));
        CHECK(!ZelPy::PythonVersionMatches("2.10.1"));
    }
}

int main()
{
    const ::ZelTest::OwnLog log("zel_cpp_tests");
    run("message format", testMessageFormat);
    run("truncation", testTruncation);
    run("logging", testLogging);
    run("error table", testErrorTable);
    run("version check", testVersionCheck);
    std::printf("%d passed, %d failed\n", gPassed, ::ZelTest::Failures());
    return ::ZelTest::Failures() == 0 ? 0 : 1;
}
