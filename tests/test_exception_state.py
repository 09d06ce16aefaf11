"""A call of the module that fails leaves the thread's handled-exception state (what
`sys.exc_info()` shows, what a bare `raise` re-raises) exactly as it found it, as a failing call
of Python's own does: in a generator and a coroutine resumed later outside any `except` clause, in
a nested `except`, and at top level. While the pending signal handlers run, the failure is the
exception being handled, and afterwards the state is the one from before again."""
import gc
import sys
import weakref

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script

CODE, TEXT = 0x05000190, "the device said no"


class Marker(Exception):
    """The exception the caller handles around the failing call."""


def python_failure():
    raise RuntimeError("a failure of Python's own")


# Operations that the device refuses, each by another path of the module: a lifecycle step, a
# registration, a fill of the caller's records, an inject into a frame object.
def _refused_start(sensor):
    stream = sensor.CreateDepthStream()
    sim.fail("CDepthStream::Start", CODE, TEXT)
    return stream.Start


def _refused_register(sensor):
    stream = sensor.CreateDepthStream()
    sim.fail("CDepthStream::Register", CODE, TEXT)
    return lambda: stream.Register(lambda *args: None)


def _refused_init(sensor):
    hw, params = zel.HwInformation(), zel.DeviceParamsExt()
    sim.fail("CZelSensorExt::Init", CODE, TEXT)
    return lambda: sensor.Init(hw, params)


def _refused_inject(sensor):
    frame = zel.ImageF()
    image = __import__("numpy").zeros((4, 8), dtype="uint8")
    sim.fail("CZelSensorExt::InjectStereoImage2DepthStream", CODE, TEXT)
    return lambda: sensor.InjectStereoImage2DepthStream(8, 4, 1, image, frame)


FAILURES = {"Start": _refused_start, "Register": _refused_register, "Init with records": _refused_init,
            "inject": _refused_inject}


@pytest.fixture(params=["Python's own"] + list(FAILURES))
def failing(request, sensor):
    """A call that raises RuntimeError: Python's own (the reference), or a refused operation."""
    if request.param == "Python's own":
        return python_failure
    return FAILURES[request.param](sensor)


def _handled():
    return sys.exc_info()[1]


def _reraise_without_handling():
    """What a bare `raise` does where nothing is being handled."""
    try:
        raise
    except RuntimeError as error:
        return str(error)


def test_a_generator_resumed_later_neither_sees_nor_keeps_its_consumers_exception(failing):
    def generator():
        try:
            failing()
        except RuntimeError:
            pass
        yield
        yield _handled(), _reraise_without_handling()

    steps = generator()
    marker = Marker()
    alive = weakref.ref(marker)
    try:
        raise marker
    except Marker:
        next(steps)
        # The consumer's own state is untouched too.
        assert _handled() is marker
    assert _handled() is None
    del marker
    gc.collect()
    assert alive() is None, "the suspended generator keeps the exception its consumer handled"
    handled, reraised = next(steps)
    assert handled is None
    assert reraised == "No active exception to reraise"


def test_a_coroutine_resumed_later_sees_none_of_its_awaiters_exception(failing):
    class Suspend:
        def __await__(self):
            yield

    async def coroutine():
        try:
            failing()
        except RuntimeError:
            pass
        await Suspend()
        return _handled()

    task = coroutine()
    try:
        raise Marker()
    except Marker:
        task.send(None)
    with pytest.raises(StopIteration) as ended:
        task.send(None)
    assert ended.value.value is None


def test_nested_except_and_top_level_keep_what_they_handle(failing):
    assert _handled() is None
    try:
        failing()
    except RuntimeError:
        pass
    assert _handled() is None
    marker = Marker()
    try:
        raise marker
    except Marker:
        try:
            failing()
        except RuntimeError as error:
            # Chained as an error raised while the marker is handled.
            assert error.__context__ is marker
        assert _handled() is marker


def test_the_handlers_see_the_failure_as_handled_and_the_state_is_restored_after():
    """A signal arrives while the refused Start waits for the device, inside a generator resumed
    within an `except` clause of its consumer: the handler sees the refusal as the exception being
    handled, and the generator, resumed later outside the clause, sees nothing handled."""
    run_script("""
import sys
import ZelSimControl as sim
import ZelStreamsPyth as zel
from pending_signal import PendingSignal
from stream_kinds import create, sensor

signals = PendingSignal("alarm")
seen = []

def handler(signum, frame):
    seen.append(sys.exc_info()[1])

signals.handle_with(handler)
target = create(sensor(), "DepthS")
sim.fail("CDepthStream::Start", %d, %r)
sim.set_value("CDepthStream::Start.delay_ms", -1)

def generator():
    where = signals.during("CDepthStream::Start", lambda: sim.set_value("CDepthStream::Start.delay_ms", 0),
                           zel.DepthS.Start, target)
    yield where
    yield sys.exc_info()[1]

class Marker(Exception):
    pass

steps = generator()
try:
    raise Marker()
except Marker:
    where = next(steps)
assert where[0].startswith("nowhere: the call raised"), where
assert len(seen) == 1 and isinstance(seen[0], RuntimeError) and %r in str(seen[0]), seen
assert next(steps) is None
assert sys.exc_info()[1] is None
print("ok")
""" % (CODE, TEXT, TEXT), timeout=180)
