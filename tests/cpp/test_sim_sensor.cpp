// Compiled tests of the stand-in sensor's connection-state calls, which the module's callback
// relies on: where they run, what they pass, and that replacing the function waits for a call in
// flight (showing as a waiting Register meanwhile).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Check.h"
#include "SimCore.h"
#include "SimSensor.h"
#include "ZelSensor.h"

namespace
{

    using namespace ZelDev;
    using namespace std::chrono_literals;

    // One recorded callback invocation: the handle, state and error code passed, and the thread it
    // ran on, so the checks can run afterwards on the test thread.
    struct Call
    {
        std::shared_ptr<CZelSensor> sensor;
        EConnectionState state;
        int code;
        std::thread::id thread;
    };

    void testConnectReportsOnTheDeviceThreadBeforeItReturns()
    {
        auto sensor = CZelSensorExt::Create("sim", "");
        std::vector<Call> calls;
        // The callable pushes to the vector without a lock; the checks read it right after Connect
        // and Disconnect return, which relies on each report having finished before those calls
        // return.
        sensor->Register([&](std::shared_ptr<CZelSensor> s, EConnectionState state, CZelError error) {
            calls.push_back({s, state, static_cast<int>(error), std::this_thread::get_id()});
        });
        CHECK(static_cast<int>(sensor->Connect()) == 0);
        CHECK(calls.size() == 1);
        CHECK(calls[0].sensor == sensor && calls[0].state == eConnected && calls[0].code == 0);
        // The report ran on another thread, yet the vector already held it when the size was
        // checked: Connect waited for that call.
        CHECK(calls[0].thread != std::this_thread::get_id());
        // Connecting a connected sensor reports nothing; disconnecting does.
        sensor->Connect();
        sensor->Disconnect();
        CHECK(calls.size() == 2 && calls[1].state == eDisconnected);
        CHECK(sensor->GetConnectionState() == eDisconnected);
        // With the function replaced by nullptr, connecting the disconnected sensor again must add
        // no call, so the count stays at two.
        sensor->Register(nullptr);
        sensor->Connect();
        CHECK(calls.size() == 2);
    }

    void testEventsFromTestsPassTheAskedHandle()
    {
        auto sensor = CZelSensorExt::Create("sim", "");
        std::vector<Call> calls;
        sensor->Register([&](std::shared_ptr<CZelSensor> s, EConnectionState state, CZelError error) {
            calls.push_back({s, state, static_cast<int>(error), std::this_thread::get_id()});
        });
        // The fourth argument picks the handle passed: "self" gives the registered sensor, "base"
        // a sensor that is not a CZelSensorExt, and "empty" a null one, as the checks below show;
        // each Raise is expected to return 1.
        CHECK(ZelSim::Raise(ZelSim::kConnectionEvent, {"5", "0x0500000D", "", "self"}) == 1);
        CHECK(ZelSim::Raise(ZelSim::kConnectionEvent, {"1", "0", "", "base"}) == 1);
        CHECK(ZelSim::Raise(ZelSim::kConnectionEvent, {"4", "0", "", "empty"}) == 1);
        CHECK(calls.size() == 3);
        // The indexed checks are guarded so that a failed size check cannot lead to reading past
        // the end of the vector.
        if (calls.size() == 3)
        {
            CHECK(calls[0].sensor == sensor && calls[0].state == eDisconnected && calls[0].code == 0x0500000D);
            CHECK(calls[1].sensor && !std::dynamic_pointer_cast<CZelSensorExt>(calls[1].sensor));
            CHECK(!calls[2].sensor && calls[2].state == eServiceDisconnected);
        }
        // The connection is the one the last event reported.
        CHECK(sensor->GetConnectionState() == eServiceDisconnected);
    }

    void testRegisterWaitsForTheCallInFlight()
    {
        auto sensor = CZelSensorExt::Create("sim", "");
        std::mutex mutex;
        std::condition_variable changed;
        bool inCall = false;
        bool release = false;
        // The callable marks itself as entered, then blocks on the condition variable until
        // release is set, keeping a connection call in flight.
        sensor->Register([&](std::shared_ptr<CZelSensor>, EConnectionState, CZelError) {
            std::unique_lock<std::mutex> lock(mutex);
            inCall = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
        // Connect runs on its own thread because it cannot return while the callable is blocked.
        auto connecting = std::async(std::launch::async, [&] { sensor->Connect(); });
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Register(nullptr) starts only once the call is in flight; otherwise it would have
            // nothing to wait for.
            changed.wait(lock, [&] { return inCall; });
        }
        std::atomic<bool> replaced{false};
        auto replacing = std::async(std::launch::async, [&] {
            sensor->Register(nullptr);
            replaced = true;
        });
        // The sleep only gives a wrongly returning Register time to set the flag; the
        // waiting-register count below shows that it actually waits.
        std::this_thread::sleep_for(100ms);
        CHECK(!replaced);
        // The waiting Register shows, for tests that must know it waits.
        CHECK(ZelTest::WaitUntil([] { return ZelSim::Live("waiting register") == 1; }));
        {
            // Setting release under the mutex keeps the callable's predicate wait from missing it.
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        changed.notify_all();
        // Both futures finish only once the callable returns; get() also rethrows anything thrown
        // on those threads.
        replacing.get();
        connecting.get();
        CHECK(replaced);
        // Once Register has returned, it no longer counts as waiting.
        CHECK(ZelSim::Live("waiting register") == 0);
    }

    void testRegisterFromWithinTheCallReturns()
    {
        auto sensor = CZelSensorExt::Create("sim", "");
        int calls = 0;
        sensor->Register([&](std::shared_ptr<CZelSensor> s, EConnectionState, CZelError) {
            ++calls;
            // A Register made from inside the call must return instead of waiting for the call it
            // is in; afterwards Disconnect reports nothing, so the count stays at one.
            std::dynamic_pointer_cast<CZelSensorExt>(s)->Register(nullptr);
        });
        sensor->Connect();
        sensor->Disconnect();
        CHECK(calls == 1);
    }
}

int main()
{
    const ::ZelTest::OwnLog log("zel_sim_sensor_tests");
    ZelSim::Reset();
    testConnectReportsOnTheDeviceThreadBeforeItReturns();
    testEventsFromTestsPassTheAskedHandle();
    testRegisterWaitsForTheCallInFlight();
    testRegisterFromWithinTheCallReturns();
    // Every test's sensor goes out of scope when its function returns, so no "sensor" may still be
    // live here.
    CHECK(ZelSim::Live("sensor") == 0);
    // Failures() decides both the message and the exit code, so the process returns 1 whenever any
    // CHECK failed.
    std::printf("stand-in sensor: %s\n", ::ZelTest::Failures() ? "FAILED" : "passed");
    return ::ZelTest::Failures() ? 1 : 0;
}
