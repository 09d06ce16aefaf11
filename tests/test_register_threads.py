""""Register" called on several threads at once for one callable holder: the holder and the
device end as one order of the calls leaves them (the device calls the static callback exactly
when the holder holds a callable, and the callable held is that of the call the device took
last), whether the calls come from two threads or one of them from inside a delivery that the
other waits for. Each case runs in a child process of its own with a time limit: a hang fails it.

The stand-in's Register waits, after it has replaced the callback, for a delivery in flight, and
counts as a "waiting register" meanwhile (sim.live); the tests use that to know that a call is in
the device and waits there, and hold a delivery until then."""
import pytest

from child_process import run_script

ROUNDS = 120
TIMEOUT = 300  # seconds for a child process; a round takes milliseconds

PRELUDE = """
    import ZelSimControl as sim
    import ZelStreamsPyth as zel
    from register_races import (CHANNEL, PROBE_CHANNEL, WAIT, WAITING, Calls, Output, Round, accepted,
                                empty_line, holder_holds, newest_and_two_more, stream, stream_state, wait_until)
    import threading

    output = Output()
    sim.set_value("stream.fps", 1000)
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
"""


@pytest.mark.parametrize("kind", ["DepthS", "CnnS"])
def test_register_and_unregister_racing_on_one_stream_leave_device_and_holder_agreeing(kind):
    # Each round: a delivery is held in flight; one thread registers a new callable, another
    # unregisters, on the same stream, both waiting in the device for that delivery. In half the
    # rounds the second call starts once the first waits in the device (the device takes the
    # first call's first), in the other half both start together; which of the two comes first
    # alternates. Afterwards the stream's device either calls the static callback or not, and
    # the holder either holds the new callable or nothing: the two must agree.
    run_script(PRELUDE + f"""
    kind = {kind!r}
    sensor = zel.ZelSensor("")
    racing, probe = stream(sensor, kind, CHANNEL), stream(sensor, kind, PROBE_CHANNEL)
    # The probe's device calls the static callback from now on; its stream starts only to read
    # the holder.
    accepted(probe.Register(Calls()))
    racing.Start()
    line = empty_line(kind)
    disagreements, outcomes = [], {{}}
    for number in range({ROUNDS}):
        race = Round()
        accepted(racing.Register(race.pre))
        assert race.pre.inside.wait(WAIT), "no delivery"
        callable_ = Calls()
        calls = [("register", lambda: racing.Register(callable_)), ("unregister", lambda: racing.Register(None))]
        if number % 2:
            calls.reverse()
        one_after_other = number % 4 < 2
        for result in race.run(calls[0][1], calls[1][1], one_after_other):
            accepted(result)
        calling, holding = stream_state(racing, probe, callable_, output, line)
        order = " then ".join(name for name, _ in calls) + (" (waiting)" if one_after_other else " (together)")
        outcomes[order, calling, holding] = outcomes.get((order, calling, holding), 0) + 1
        if calling != holding:
            disagreements.append((number, order, "device calls, holder empty" if calling else
                                  "holder holds the callable, device does not call"))
    racing.Stop()
    accepted(racing.Register(None))
    accepted(probe.Register(None))
    output.close()
    assert not disagreements, f"{{len(disagreements)}} of {ROUNDS} rounds disagree: {{disagreements[:10]}}; {{outcomes}}"
    print("ok")
    """, timeout=TIMEOUT)


def test_register_and_unregister_racing_on_the_sensor_leave_the_later_callable():
    # The sensor's Register hands the device the static callback either way, so only the order
    # tells: the second call starts once the first waits in the device for a connection-state
    # call in flight, and the holder ends as the second call leaves it.
    run_script(PRELUDE + f"""
    sensor = zel.ZelSensor("")
    wrong = []
    for number in range({ROUNDS}):
        race = Round()
        sensor.Register(race.pre)
        raising = threading.Thread(target=sim.raise_event, args=("sensor.connection", ["5"]))
        raising.start()
        assert race.pre.inside.wait(WAIT), "no connection-state call"
        callable_ = Calls()
        first, second = (callable_, None) if number % 2 == 0 else (None, callable_)
        race.run(lambda: sensor.Register(first), lambda: sensor.Register(second), True)
        raising.join(WAIT)
        assert not raising.is_alive()
        # The connection-state call has run when the event returns.
        sim.raise_event("sensor.connection", ["5"])
        if bool(callable_.calls) != (second is callable_):
            wrong.append((number, "register then unregister" if second is None else "unregister then register"))
    sensor.Register(None)
    output.close()
    assert not wrong, f"{{len(wrong)}} of {ROUNDS} rounds left the first call's callable: {{wrong[:10]}}"
    print("ok")
    """, timeout=TIMEOUT)


# What the other thread registers while the delivery is in flight, and what the callable then
# registers from inside that delivery.
REENTRIES = {
    "other-registers-inner-registers": ("b", "c"),
    "other-registers-inner-unregisters": ("b", None),
    "other-unregisters-inner-registers": (None, "c"),
}


@pytest.mark.parametrize("owner", ["DepthS", "sensor"])
@pytest.mark.parametrize("reentry", REENTRIES)
def test_register_from_a_delivery_that_another_threads_register_waits_for_counts_as_the_later(owner, reentry):
    # A callable, inside a delivery, waits until another thread's Register on the same stream (or
    # sensor) waits in the device for this very delivery, and then calls Register itself: the
    # device takes it after the other thread's, so its callable is the one that stays, and the
    # other thread's callable gets nothing.
    other, inner = REENTRIES[reentry]
    run_script(PRELUDE + f"""
    owner = {owner!r}
    b, c = Calls(), Calls()
    other, inner = {other or "None"}, {inner or "None"}

    class Reentering:
        def __init__(self):
            self.entered, self.returned = threading.Event(), threading.Event()

        def __call__(self, s, second, error):
            if self.entered.is_set():
                return
            self.entered.set()
            wait_until(lambda: sim.live(WAITING) >= 1, "the other thread's Register waits for this delivery")
            self.result = s.Register(inner)
            self.returned.set()

    reentering = Reentering()
    results = {{}}
    if owner == "sensor":
        target = zel.ZelSensor("")
        target.Register(reentering)
        deliver = threading.Thread(target=sim.raise_event, args=("sensor.connection", ["5"]), name="the event")
    else:
        sensor = zel.ZelSensor("")
        target, probe = stream(sensor, owner, CHANNEL), stream(sensor, owner, PROBE_CHANNEL)
        accepted(probe.Register(Calls()))
        accepted(target.Register(reentering))
        deliver = threading.Thread(target=target.Start, name="the start")
    deliver.start()
    assert reentering.entered.wait(WAIT), "no delivery"
    registering = threading.Thread(target=lambda: results.update(other=target.Register(other)),
                                   name="the other thread's Register")
    registering.start()
    assert reentering.returned.wait(WAIT), "the Register inside the delivery did not return"
    for thread in (registering, deliver):
        thread.join(WAIT)
        assert not thread.is_alive(), f"{{thread.name}} did not return"
    accepted(results["other"])
    accepted(reentering.result)
    b_before = len(b.calls)

    if owner == "sensor":
        # The connection-state call has run when the event returns.
        c_before = len(c.calls)
        sim.raise_event("sensor.connection", ["5"])
        if inner is c:
            assert len(c.calls) == c_before + 1, "the callable registered inside the delivery is not called"
    else:
        line = empty_line(owner)
        newest = newest_and_two_more(target)
        last = output.mark()
        # The holder is never empty while the device calls.
        assert line not in output.between(0, last), "the static callback found the holder empty"
        if inner is c:
            assert (CHANNEL, newest + 1) in c.calls, "the callable registered inside the delivery gets no frames"
        else:
            assert (CHANNEL, newest + 1) not in b.calls, "the device calls the other thread's callable"
            assert not holder_holds(probe, b, output, line), "the holder keeps the other thread's callable"
        target.Stop()
        accepted(target.Register(None))
        accepted(probe.Register(None))
    assert len(b.calls) == b_before, "the other thread's callable was called after both calls returned"
    output.close()
    print("ok")
    """, timeout=TIMEOUT)
