// Compiled tests of the sensor wrapper's members that the module does not register with Python.
// They run without an interpreter: none of these members calls into Python.
#include "BindingInternals.h"

#include <cstdio>
#include <string>

#include "Check.h"
#include "SimCore.h"
#include "SimSensor.h"
#include "ZelSensorPy.h"

namespace
{
    std::string failureOf(void (*call)(CZelSensorPy&, CCalibrationDataPy&), CZelSensorPy& sensor,
                          CCalibrationDataPy& data)
    {
        try
        {
            call(sensor, data);
        }
        catch (const ZelDev::CException& e)
        {
            return e.what();
        }
        return "<nothing thrown>";
    }

    void getCalibration(CZelSensorPy& sensor, CCalibrationDataPy& data) { sensor.GetCalibrationData(data); }

    bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    void testCalibrationWithoutSelectorsPassesTheDefaults()
    {
        // The simulated "sim" sensor answers through ZelSim, which writes each SDK call to the
        // journal.
        CZelSensorPy sensor("sim");
        CCalibrationDataPy data;
        ZelSim::ClearJournal();
        sensor.GetCalibrationData(data);
        const auto journal = ZelSim::Journal();
        CHECK(journal.size() == 1);
        if (journal.size() == 1)
        {
            CHECK(journal[0].op == "CZelSensorExt::GetCalibrationData");
            // The form without selectors passes 4294967295 and 2147483647, the largest uint32_t
            // and int32_t values, recorded as text.
            CHECK((journal[0].args == ZelSim::Args{"4294967295", "2147483647"}));
        }
        CHECK(data.Version() == "sim-calibration-1");
        // The simulated calibration holds three per-sensor records.
        CHECK(data.Sensors().size() == 3);
    }

    void testCalibrationWithoutSelectorsIsAGuardedCall()
    {
        CCalibrationDataPy data;
        // This name makes the simulated Create return an empty sensor, so the call must be refused
        // before any SDK call, which is why the journal stays empty.
        CZelSensorPy empty(ZelSim::kEmptySensorName);
        ZelSim::ClearJournal();
        const std::string refused = failureOf(getCalibration, empty, data);
        CHECK(contains(refused, "eServiceNotInitaliazed - 0x500000c"));
        CHECK(contains(refused, "\"Sensor hasn't initilized\""));
        CHECK(ZelSim::Journal().empty());

        CZelSensorPy sensor("sim");
        // The next GetCalibrationData of the simulated SDK fails with this code and text.
        ZelSim::ScriptFailure("CZelSensorExt::GetCalibrationData", 0x0500076D, "no calibration", 1);
        const std::string failed = failureOf(getCalibration, sensor, data);
        CHECK(contains(failed, "(err - 0x500076d)") && contains(failed, "\"no calibration\""));
        // The failed call leaves the record as it was, with no version.
        CHECK(data.Version().empty());
    }
}

int main()
{
    const ::ZelTest::OwnLog log("zel_sensor_wrapper_tests");
    // The reset at the start and at the end keeps scripted failures and journal entries from
    // outlasting this run; journaling lets the tests see each SDK call.
    ZelSim::Reset();
    ZelSim::SetJournaling(true);
    testCalibrationWithoutSelectorsPassesTheDefaults();
    testCalibrationWithoutSelectorsIsAGuardedCall();
    ZelSim::Reset();
    std::printf("sensor wrapper: %s\n", ::ZelTest::Failures() ? "FAILED" : "passed");
    return ::ZelTest::Failures() ? 1 : 0;
}
