""""Register" waits only for the registrations on the same SDK object (a stream, a sensor): the
device makes it wait for the delivery in flight on that object and for nothing else, so
registrations on other objects of the class, or of another class, go through while one waits in
the device. One made from inside a delivery of the object never waits and counts as the later;
when the registration it overtook asks the device again, it reports that last answer. Each case
runs in a child process of its own; a hang ends it with every thread's stack on stderr.

The stand-in's Register waits, after it has replaced the callback, for a delivery in flight on its
stream or sensor, and counts as a "waiting register" meanwhile (sim.live): the tests use that to
know that a call waits in the device, and hold the delivery until then."""
import pytest

from child_process import run_script

TIMEOUT = 300  # seconds for a child process; a case takes well under one

PRELUDE = """
    import ZelSimControl as sim
    import ZelStreamsPyth as zel
    from register_races import (CHANNEL, PROBE_CHANNEL, WAIT, WAITING, Calls, Holds, Output, accepted, all_end,
                                empty_line, newest_and_two_more, on_thread, outcome, stream, stream_state, wait_until)
    import threading

    output = Output()
    sim.set_value("stream.fps", 1000)
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
    results = {}
"""

# Makes the two objects of a case, x1 and x2, and `deliver(x)`, which starts a delivery on x and
# returns the thread that waits for it, if any. The two sensors' first deliveries tell themselves
# apart by the connection state (Connect on x1, Disconnect on x2); the streams' by their channel.
OBJECTS = """
    owner = {owner!r}
    if owner == "sensor":
        x1, x2 = zel.ZelSensor(""), zel.ZelSensor("")
        first_calls = dict(key=lambda o, state: int(state), keys=(1, 5))

        def deliver(x):
            return on_thread(x.Connect if x is x1 else x.Disconnect, results, "the delivering operation")
    else:
        sensor = zel.ZelSensor("")
        x1, x2 = stream(sensor, owner, CHANNEL), stream(sensor, owner, PROBE_CHANNEL)
        first_calls = dict(key=lambda o, frame: o.ChannelID, keys=(CHANNEL, PROBE_CHANNEL))

        def deliver(x):
            x.Start()

    def both_reach(calls):
        # Whether deliveries of both objects that start now reach `calls`: both devices call the
        # static callback, and the class's holder holds `calls`. (The streams are started.)
        if owner == "sensor":
            before = len(calls.calls)
            sim.raise_event("sensor.connection", ["5"])  # every live sensor's call has run when it returns
            return len(calls.calls) - before == 2
        return all((x.ChannelID, newest_and_two_more(x) + 1) in calls.calls for x in (x1, x2))
"""


def test_registrations_waiting_in_a_circle_across_two_classes_all_end():
    # B registers on depth stream x1 and waits in the device for x1's delivery D1; D1's callable
    # registers on image stream y1 and waits in the device for y1's delivery E1; E1's callable
    # registers on depth stream x2, on which nothing is delivered. The device lets that one through
    # at once, so all three end; then each class's holder holds the callable registered last.
    run_script(PRELUDE + """
    sensor = zel.ZelSensor("")
    x1, x2, y1 = stream(sensor, "DepthS", CHANNEL), stream(sensor, "DepthS", PROBE_CHANNEL), stream(sensor, "ImageS", CHANNEL)
    b, c, e = Calls(), Calls(), Calls()

    def in_e1(y):
        wait_until(lambda: sim.live(WAITING) >= 2, "D1's Register waits in the device for this delivery")
        return x2.Register(e)

    def in_d1(x):
        wait_until(lambda: sim.live(WAITING) >= 1, "B's Register waits in the device for this delivery")
        return y1.Register(c)

    e1, d1 = Holds(in_e1), Holds(in_d1)
    accepted(y1.Register(e1))
    accepted(x1.Register(d1))
    y1.Start()
    assert e1.entered.wait(WAIT), "no delivery on y1"
    x1.Start()
    assert d1.entered.wait(WAIT), "no delivery on x1"
    b_thread = on_thread(lambda: x1.Register(b), results, "B")
    all_end([b_thread], [("D1", d1.returned), ("E1", e1.returned)])
    for result in (outcome(results, "B"), d1.result(), e1.result()):
        accepted(result)
    # x2's Register came first, B's last: the depth holder holds b, the image holder c.
    newest = newest_and_two_more(x1)
    assert (CHANNEL, newest + 1) in b.calls, "x1's frames do not reach the callable B registered"
    newest = newest_and_two_more(y1)
    assert (CHANNEL, newest + 1) in c.calls, "y1's frames do not reach the callable D1 registered"
    output.close()
    print("ok")
    """, timeout=TIMEOUT)


# Who registers on x2 while B waits in the device for x1's delivery, and what that delivery waits for.
CALLERS = {
    # The delivery's callable hands x2.Register to a helper thread and waits for it.
    "helper-thread-of-the-delivery": True,
    # Another thread registers on x2; the delivery's callable waits until it has.
    "thread-the-delivery-waits-for": False,
}


@pytest.mark.parametrize("owner", ["DepthS", "CnnS", "sensor"])
@pytest.mark.parametrize("caller", CALLERS)
def test_register_on_another_object_of_the_class_waits_for_nothing_on_the_first(owner, caller):
    # B registers on x1 and waits in the device for x1's delivery, whose callable waits until a
    # Register on x2, another object of the class with nothing in flight, has returned. The device
    # makes that one wait for nothing; afterwards both objects' deliveries reach B's callable,
    # which was registered last.
    run_script(PRELUDE + OBJECTS.format(owner=owner) + f"""
    from_helper = {CALLERS[caller]!r}
    b, c = Calls(), Calls()
    x2_returned = threading.Event()

    def register_on_x2():
        try:
            return x2.Register(c)
        finally:
            x2_returned.set()

    def in_delivery(x):
        wait_until(lambda: sim.live(WAITING) >= 1, "B's Register waits in the device for this delivery")
        if from_helper:
            on_thread(register_on_x2, results, "x2")
        x2_returned.wait()

    held = Holds(in_delivery)
    accepted(x1.Register(held))
    threads = [thread for thread in [deliver(x1)] if thread]
    assert held.entered.wait(WAIT), "no delivery on x1"
    threads.append(on_thread(lambda: x1.Register(b), results, "B"))
    if not from_helper:
        wait_until(lambda: sim.live(WAITING) >= 1, "B's Register waits in the device")
        threads.append(on_thread(register_on_x2, results, "x2"))
    all_end(threads, [("the delivery", held.returned), ("the Register on x2", x2_returned)])
    accepted(outcome(results, "x2"))
    accepted(outcome(results, "B"))
    if owner != "sensor":
        x2.Start()
    assert both_reach(b), "the two registrations did not both take effect"
    output.close()
    print("ok")
    """, timeout=TIMEOUT)


@pytest.mark.parametrize("owner", ["DepthS", "sensor"])
def test_registers_from_deliveries_of_two_objects_each_count_as_later_than_the_one_waiting_for_it(owner):
    # Two objects of a class each have a delivery in flight and a Register of another thread
    # waiting in the device for it, both at once; each delivery's callable then registers c on its
    # own object. Neither waits, and each counts as the later on its object: both objects'
    # deliveries reach c, and the other threads' callable gets nothing.
    run_script(PRELUDE + OBJECTS.format(owner=owner) + """
    b, c = Calls(), Calls()
    # Neither delivery ends before both have seen the two Register calls wait in the device.
    both_seen = threading.Barrier(2)

    def in_delivery(x):
        wait_until(lambda: sim.live(WAITING) >= 2, "a Register waits in the device for each delivery")
        both_seen.wait(WAIT)
        return x.Register(c)

    held = Holds(in_delivery, **first_calls)
    accepted(x1.Register(held))
    accepted(x2.Register(held))
    threads = [thread for thread in (deliver(x1), deliver(x2)) if thread]
    assert held.entered.wait(WAIT), "no delivery on both objects"
    threads += [on_thread(lambda: x1.Register(b), results, "B on x1"),
                on_thread(lambda: x2.Register(b), results, "B on x2")]
    all_end(threads, [("the deliveries", held.returned)])
    for key in first_calls["keys"]:
        accepted(held.result(key))
    accepted(outcome(results, "B on x1"))
    accepted(outcome(results, "B on x2"))
    b_before = len(b.calls)
    assert both_reach(c), "the deliveries do not reach the callable registered from inside them"
    assert len(b.calls) == b_before, "the callable of the Register overtaken got calls"
    output.close()
    print("ok")
    """, timeout=TIMEOUT)


@pytest.mark.parametrize("handle", ["empty", "base"])
def test_register_from_a_delivery_that_passes_another_sensor_handle_never_waits(handle):
    # The device may pass the callable another handle than the sensor delivering (none, or a
    # sensor that is not an extended one): a Register on the delivering sensor from inside that
    # delivery is still made inside it, while another thread's Register waits in the device for it.
    run_script(PRELUDE + f"""
    handle = {handle!r}
    target = zel.ZelSensor("")
    b, c = Calls(), Calls()

    def in_delivery(passed):
        wait_until(lambda: sim.live(WAITING) >= 1, "B's Register waits in the device for this delivery")
        return target.Register(c)

    held = Holds(in_delivery)
    target.Register(held)
    event = on_thread(lambda: sim.raise_event("sensor.connection", ["5", "0", "", handle]), results, "the event")
    assert held.entered.wait(WAIT), "no connection-state call"
    b_thread = on_thread(lambda: target.Register(b), results, "B")
    all_end([event, b_thread], [("the delivery", held.returned)])
    assert held.result() is None and outcome(results, "B") is None
    sim.raise_event("sensor.connection", ["5"])
    assert len(c.calls) == 1 and not b.calls, "the Register inside the delivery does not count as the later"
    output.close()
    print("ok")
    """, timeout=TIMEOUT)


# The kind, what the other thread registers, what the delivery's callable registers.
REASKS = {
    "depth-registers-inner-unregisters": ("DepthS", "b", None),
    "stereo-unregisters-inner-registers": ("StereoS", None, "c"),
    "cnn-registers-inner-unregisters": ("CnnS", "b", None),
    "cnn-unregisters-inner-registers": ("CnnS", None, "c"),
}


@pytest.mark.parametrize("case", REASKS)
def test_refusal_of_the_device_asked_again_is_what_register_reports(case):
    # B's Register waits in the device for a delivery whose callable registers the other way on
    # the same stream: B then asks the device again for what the callable asked, and the device
    # refuses that. B reports the refusal (raised; the CNN stream returns it), and the holder and
    # the device agree: the callable's registration stands.
    kind, other, inner = REASKS[case]
    run_script(PRELUDE + f"""
    from conftest import parse_error
    from stream_kinds import KINDS
    kind = {kind!r}
    sdk = KINDS[kind].sdk
    sensor = zel.ZelSensor("")
    target, probe = stream(sensor, kind, CHANNEL), stream(sensor, kind, PROBE_CHANNEL)
    accepted(probe.Register(Calls()))
    b, c = Calls(), Calls()
    other, inner = {other or "None"}, {inner or "None"}
    CODE, TEXT = 0x05000123, "asked again, refused"

    def in_delivery(x):
        wait_until(lambda: sim.live(WAITING) >= 1, "B's Register waits in the device for this delivery")
        result = x.Register(inner)
        # The next Register the device gets is B's asking again.
        sim.fail(sdk + "::Register", CODE, TEXT)
        return result

    held = Holds(in_delivery)
    accepted(target.Register(held))
    sim.set_journaling(True)
    target.Start()
    assert held.entered.wait(WAIT), "no delivery"
    b_thread = on_thread(lambda: target.Register(other), results, "B")
    all_end([b_thread], [("the delivery", held.returned)])
    sim.set_journaling(False)
    accepted(held.result())
    asks = lambda registered: ["set" if registered else "empty", "0"]
    assert [arguments for _, arguments in sim.journal(sdk + "::Register")] == [asks(other), asks(inner), asks(inner)]
    if kind == "CnnS":
        refusal = outcome(results, "B")
        assert (int(refusal.code), refusal.description) == (CODE, TEXT), refusal.description
    else:
        try:
            outcome(results, "B")
        except RuntimeError as error:
            parts = parse_error(str(error))
            assert (parts["code"], parts["log"]) == (CODE, TEXT), str(error)
        else:
            raise AssertionError("the refusal of the device asked again was not raised")
    expected = c if inner is c else b
    calling, holding = stream_state(target, probe, expected, output, empty_line(kind))
    assert (calling, holding) == ((True, True) if inner is c else (False, False)), (calling, holding)
    target.Stop()
    accepted(target.Register(None))
    accepted(probe.Register(None))
    output.close()
    print("ok")
    """, timeout=TIMEOUT)
