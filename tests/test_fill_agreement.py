"""Operations that fill the caller's objects (the sensor's Init with records, Start with channel
sizes, the SLAM stream's Init with its record, the point-cloud stream's Init with its voxel
filter, the sensor's inject operations) let the device work on copies with the interpreter lock
released, and write back what it wrote. Threads that share one object see this:
  - two such calls that fill one object take effect one after the other: the second hands the
    device what the first wrote back, and its own write-back comes last, so a refused or older call
    never overwrites what the taken or newer one wrote;
  - a field the device does not write keeps what another thread wrote while the call waited, and
    so does a field the device writes (that write is the later one);
  - a callback on the device's thread, or a signal handler on the calling thread, that fills the
    same object while the call waits neither deadlocks nor is overwritten by the call.

Each scenario runs in a process of its own (threads that might deadlock). The device holds a call
("<op>.delay_ms" -1) until the test lets it go; the journal tells when a call has reached it."""
import textwrap

import pytest

from child_process import run_script

PRELUDE = """
import os, signal, sys, threading, time
import numpy as np
import ZelSimControl as sim
import ZelStreamsPyth as zel
from stream_kinds import create, sensor

sim.set_journaling(True)
sim.set_value("frame.width", 8)
sim.set_value("frame.height", 4)
DEADLINE = 120
ROUNDS = 25
DESCRIBED = ([0, 1, 2, 3, 4], [0, 1, 2, 3], ["StereoInjector", "TrackingInjector"])


def wait_until(condition, what):
    deadline = time.monotonic() + DEADLINE
    while not condition():
        assert time.monotonic() < deadline, what
        time.sleep(0.001)


def journaled(op):
    # The arguments of each call of `op` the device received, in order.
    return [args for name, args in sim.journal(op) if name == op]


def hold(op):
    sim.set_value(op + ".delay_ms", -1)


def let_go(op):
    sim.set_value(op + ".delay_ms", 0)


class Call(threading.Thread):
    # A call made on a thread of its own; `error` is what it raised.
    def __init__(self, call):
        super().__init__(daemon=True)
        self.call, self.error, self.calling = call, None, threading.Event()
        self.start()

    def run(self):
        self.calling.set()
        try:
            self.call()
        except BaseException as error:
            self.error = error

    def result(self):
        self.join(DEADLINE)
        assert not self.is_alive(), "the call never returned"
        return self.error


def held_first(op, first, second, answered=lambda: True, then=lambda: None):
    # Starts `first` and, once the device holds it, `second`, which then either waits for the
    # objects it shares with `first` or reaches the device as well; lets both go and returns what
    # each raised. Until `answered()` tells that the device has answered `first`, this thread
    # keeps the interpreter lock, which every write-back needs; `then()` runs before it lets go of
    # the lock (to script what the device writes next, say).
    before = len(journaled(op))
    hold(op)
    a = Call(first)
    wait_until(lambda: len(journaled(op)) > before, "the first call never reached the device")
    b = Call(second)
    b.calling.wait()
    time.sleep(0.02)  # time for the second call to get as far as it can
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        let_go(op)
        while not answered():
            pass
        then()
    finally:
        sys.setswitchinterval(interval)
    return a.result(), b.result()


class Alarm:
    # SIGALRM with the Python handler given, sent when the test decides.
    def __init__(self, handler):
        signal.signal(signal.SIGALRM, handler)
        self._arrived, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write)

    def send(self):
        # Returns once the signal has arrived (its C handler writes its number to the wakeup
        # file descriptor); the Python handler then runs at the main thread's next check.
        signal.setitimer(signal.ITIMER_REAL, 0.001)
        while os.read(self._arrived, 1)[0] != signal.SIGALRM:
            pass


def keys_of(hw):
    return sorted(hw.Channels), sorted(hw.Sensors), sorted(hw.Injectors)


FORMS = {
    "hw": lambda sensor, hw, params, network: sensor.Init(hw),
    "hw+params": lambda sensor, hw, params, network: sensor.Init(hw, params),
    "hw+params+cnn": lambda sensor, hw, params, network: sensor.Init(hw, params, network),
}
# What each form's Init writes into the open parameters: (FPS, CalibrationDirName), NetworkID.
OPEN = ((4294967295, ""), "")
FILLED = {"hw": OPEN, "hw+params": ((30, "factory"), ""), "hw+params+cnn": ((30, "factory"), "default")}


def params_of(params, network):
    return (params.FPS, params.CalibrationDirName), network.NetworkID
"""


def run(body, **values):
    script = PRELUDE + textwrap.dedent(body).format(**values) + "\nprint('ok')\n"
    return run_script(script, timeout=300)


def block(code, column):
    """Lines of code for a place in a script body at `column` (its first line goes there as it is)."""
    return textwrap.indent(textwrap.dedent(code).strip(), " " * column).strip()


# --- two calls that fill one object ------------------------------------------------------------------

@pytest.mark.parametrize("order", ["taken first", "refused first"])
@pytest.mark.parametrize("form", ["hw", "hw+params", "hw+params+cnn"])
def test_a_refused_init_never_overwrites_what_the_taken_one_wrote(form, order):
    # Two sensors, one of them initialised already, Init with one set of records: the device
    # takes one call and refuses the other, which writes nothing.
    run("""
        OP = "CZelSensorExt::Init"
        init, taken_first = FORMS[{form!r}], {order!r} == "taken first"
        for round in range(ROUNDS):
            taken, refused = zel.ZelSensor("sim"), zel.ZelSensor("sim")
            refused.Init()
            sim.clear_journal()
            hw, params, network = zel.HwInformation(), zel.DeviceParamsExt(), zel.CnnLoadParams()
            calls = [lambda: init(taken, hw, params, network), lambda: init(refused, hw, params, network)]
            first, second = held_first(OP, *(calls if taken_first else calls[::-1]))
            taken_error, refused_error = (first, second) if taken_first else (second, first)
            assert taken_error is None, repr(taken_error)
            assert isinstance(refused_error, RuntimeError) and "(err - 0x50003e9)" in str(refused_error), \\
                repr(refused_error)
            assert taken.State == zel.ZelSensor.Initialized
            assert keys_of(hw) == DESCRIBED, (round, keys_of(hw))
            assert params_of(params, network) == FILLED[{form!r}], (round, params_of(params, network))
            # The second call was handed what the first one wrote back.
            (_, *handed_second) = journaled(OP)[1]
            expected = FILLED[{form!r}] if taken_first else OPEN
            assert "FPS=%d" % expected[0][0] in handed_second, (round, handed_second)
    """, form=form, order=order)


def test_two_slam_inits_on_one_record_take_effect_one_after_the_other():
    # The device writes the scripted coordinate system into the record it is handed. The first
    # call writes 3; once the device has answered it, the script says 2, which the second call
    # writes.
    run("""
        OP = "CSlamStream::Init"
        stream = create(sensor(), "SlamS")
        for round in range(ROUNDS):
            sim.clear_journal()
            record = zel.SlamTransformationsParams()
            sim.set_value(OP + ".camera_system", 3)
            init = lambda: stream.Init(record)
            assert held_first(OP, init, init, answered=lambda: stream.State == zel.EStreamState.Initialized,
                              then=lambda: sim.set_value(OP + ".camera_system", 2)) == (None, None)
            # The second call was handed the first one's write, and its own write is the last.
            assert [args[0] for args in journaled(OP)] == ["1", "3"], (round, journaled(OP))
            assert int(record.CameraSystem) == 2, (round, record.CameraSystem)
            stream.Terminate()
    """)


def test_two_starts_into_one_map_take_effect_one_after_the_other():
    # Two initialised sensors start with one map of channel sizes. The first call's device writes
    # channel 1 as 11 x 11; once it has, the script says 22 x 22, which the second call writes.
    # Channel 7, which the device never writes, keeps what this thread put there meanwhile.
    run("""
        OP = "CZelSensorExt::Start"
        hw = zel.HwInformation()
        for round in range(ROUNDS):
            first, second = zel.ZelSensor("sim"), zel.ZelSensor("sim")
            first.Init()
            second.Init()
            sim.clear_journal()
            sizes = zel.MapUintPoint()
            sim.set_value(OP + ".sizes", [1, 11, 11])

            def meanwhile():
                sizes[7] = zel.Point2D(7, 7)
                sim.set_value(OP + ".sizes", [1, 22, 22])

            assert held_first(OP, lambda: first.Start(sizes, hw), lambda: second.Start(sizes, hw),
                              answered=lambda: first.State == zel.ZelSensor.Started, then=meanwhile) == (None, None)
            assert second.State == zel.ZelSensor.Started
            assert {{key: (sizes[key].x, sizes[key].y) for key in sizes}} == {{1: (22, 22), 7: (7, 7)}}, round
    """)


def test_two_injects_into_one_frame_object_end_with_the_newer_frame():
    # This thread and another one inject into one frame object, by two paths whose frames the
    # device numbers in one count. This thread's call is answered first, with the older frame; a
    # signal handler that runs once the device has answered holds the thread back a while (as a
    # busy machine may), and the other call gets the newer frame meanwhile. The frame object
    # ends holding the newer frame.
    run("""
        DEPTH = "CZelSensorExt::InjectStereoImage2DepthStream"
        TRACKING = "CZelSensorExt::InjectTrackingImage2TrackingStream"
        target, frame = zel.ZelSensor("sim"), zel.ImageF()
        older = np.arange(12, dtype=np.uint8).reshape(3, 4)
        newer = older[::-1].copy()
        alarm = Alarm(lambda signum, stack: time.sleep(0.05))
        for round in range(ROUNDS):
            sim.clear_journal()
            hold(DEPTH)
            hold(TRACKING)
            # A view keeps the frame the object holds alive, so that the count of frames grows
            # when the device makes this thread's frame, also once it is in the object.
            kept = np.asarray(frame)
            made, others = sim.live("frame"), []

            def meanwhile():
                wait_until(lambda: journaled(DEPTH), "this thread's inject never reached the device")
                other = Call(lambda: target.InjectTrackingImage2TrackingStream(4, 3, 1, newer, frame))
                others.append(other)
                other.calling.wait()
                time.sleep(0.02)  # time for the other call to get as far as it can
                alarm.send()
                let_go(DEPTH)
                wait_until(lambda: sim.live("frame") > made, "the device never made this thread's frame")
                let_go(TRACKING)

            helper = Call(meanwhile)
            target.InjectStereoImage2DepthStream(4, 3, 1, older, frame)
            assert helper.result() is None, repr(helper.error)
            assert others[0].result() is None, repr(others[0].error)
            assert frame.FrameIndex == 2 * (round + 1), (round, frame.FrameIndex)
            assert np.array_equal(np.asarray(frame), newer), round
    """)


# --- what the device does not write ------------------------------------------------------------------

# What another thread writes into the records while Init waits, and what the records then hold.
# The hardware record holds the device's description before Init, which the device writes again
# unchanged: a field of an entry, and an entry of its own, that this thread sets meanwhile stay.
UNTOUCHED = {
    "sensor Init(hw)": ("""
        OP = "CZelSensorExt::Init"
        target, hw = zel.ZelSensor("sim"), zel.HwInformation()
        zel.ZelSensor("sim").Init(hw)
        call = lambda: target.Init(hw)
        """, """
        hw.Channels[0].ControlParams.FPS = 15
        hw.SetChannelTypeInterleave(zel.EChannelType.Tracking, zel.EInterleaveMode.Interleave)
        hw.Channels[9] = zel.HwChannel()
        """, """
        assert hw.Channels[0].ControlParams.FPS == 15
        modes = [hw.Channels[k].ControlParams.InterleaveMode for k in (0, 3, 4)]
        assert modes == [zel.EInterleaveMode.Default] + [zel.EInterleaveMode.Interleave] * 2, modes
        assert keys_of(hw) == ([0, 1, 2, 3, 4, 9], DESCRIBED[1], DESCRIBED[2])
        """),
    "sensor Init(hw, params)": ("""
        OP = "CZelSensorExt::Init"
        target, hw, params = zel.ZelSensor("sim"), zel.HwInformation(), zel.DeviceParamsExt()
        call = lambda: target.Init(hw, params)
        """, """
        params.BootPath = "/boot/other"
        params.SimulationMode = True
        """, """
        assert (params.BootPath, params.SimulationMode) == ("/boot/other", True)
        assert (params.FPS, params.CalibrationDirName) == (30, "factory")
        assert keys_of(hw) == DESCRIBED
        """),
    "sensor Init(hw, params, cnn)": ("""
        OP = "CZelSensorExt::Init"
        target, hw = zel.ZelSensor("sim"), zel.HwInformation()
        params, network = zel.DeviceParamsExt(), zel.CnnLoadParams()
        call = lambda: target.Init(hw, params, network)
        """, """
        params.BootPath = "/boot/other"
        network.NetworkFilename = "net.bin"
        network.PipeDepth = 5
        """, """
        assert params.BootPath == "/boot/other"
        assert (network.NetworkFilename, network.PipeDepth, network.NetworkID) == ("net.bin", 5, "default")
        assert (params.FPS, params.CalibrationDirName) == (30, "factory")
        """),
    "SLAM Init": ("""
        OP = "CSlamStream::Init"
        sim.set_value(OP + ".camera_system", 3)
        target, record = create(sensor(), "SlamS"), zel.SlamTransformationsParams()
        call = lambda: target.Init(record)
        """, """
        record.ModuleToBody = [float(i) for i in range(16)]
        """, """
        assert list(record.ModuleToBody) == [float(i) for i in range(16)]
        assert int(record.CameraSystem) == 3
        """),
}


def run_while_the_call_waits(setup, meanwhile, holds, delay):
    """After `setup`, `call()` runs on a thread of its own and waits in the device (held by the delay
    key that the setup's variable `delay` names) while `meanwhile` runs; then the call ends without
    an error, and `holds` checks the objects."""
    run("""
        {setup}
        sim.clear_journal()
        hold({delay})
        worker = Call(call)
        wait_until(lambda: journaled(OP), "the call never reached the device")
        {meanwhile}
        let_go({delay})
        assert worker.result() is None, repr(worker.error)
        {holds}
    """, setup=block(setup, 0), meanwhile=block(meanwhile, 0), holds=block(holds, 0), delay=delay)


@pytest.mark.parametrize("case", UNTOUCHED)
def test_a_field_the_device_does_not_write_keeps_what_another_thread_wrote_meanwhile(case):
    run_while_the_call_waits(*UNTOUCHED[case], delay="OP")


# What another thread writes while Init waits into what the device then changes: a field the
# device fills, an entry of a `HwInformation` the device removes, a field of an entry it
# describes anew. The other thread's write is the later one and stays (with the device's write it
# would show what no order of the two gives: the device fills the parameters only where they are
# open). Fields and entries nobody wrote meanwhile hold what the device wrote.
# The hardware record of the sensor's forms holds the device's description before Init, with
# channel 0's frame rate and channel 1's chunk size changed and a channel 9 of its own: the device
# writes the first two back and removes channel 9.
HW_BEFORE = """
OP = DELAY = "CZelSensorExt::Init"
target, hw = zel.ZelSensor("sim"), zel.HwInformation()
zel.ZelSensor("sim").Init(hw)
hw.Channels[0].ControlParams.FPS = 15
hw.Channels[1].ControlParams.ChunkSize = 16
hw.Channels[9] = zel.HwChannel()
params, network = zel.DeviceParamsExt(), zel.CnnLoadParams()
"""
HW_MEANWHILE = """
hw.Channels[0].ControlParams.FPS = 60
hw.Channels[9].ControlParams.FPS = 61
"""
HW_HOLDS = """
assert hw.Channels[0].ControlParams.FPS == 60
assert (hw.Channels[1].ControlParams.ChunkSize, hw.Channels[1].ControlParams.FPS) == (0, 4294967295)
assert keys_of(hw) == ([0, 1, 2, 3, 4, 9], DESCRIBED[1], DESCRIBED[2])
assert hw.Channels[9].ControlParams.FPS == 61
"""


def joined(*parts):
    return "\n".join(textwrap.dedent(part).strip() for part in parts)


WRITTEN_MEANWHILE = {
    "sensor Init(hw)": (joined(HW_BEFORE, "call = lambda: target.Init(hw)"), HW_MEANWHILE, HW_HOLDS),
    "sensor Init(hw, params)": (
        joined(HW_BEFORE, "call = lambda: target.Init(hw, params)"),
        joined(HW_MEANWHILE, """
            params.FPS = 60
            params.CalibrationDirName = "mine"
            """),
        joined(HW_HOLDS, """assert (params.FPS, params.CalibrationDirName) == (60, "mine")""")),
    "sensor Init(hw, params, cnn)": (
        joined(HW_BEFORE, "call = lambda: target.Init(hw, params, network)"),
        joined(HW_MEANWHILE, """
            params.CalibrationDirName = "mine"
            network.NetworkID = "net7"
            """),
        joined(HW_HOLDS, """
            assert (params.FPS, params.CalibrationDirName, network.NetworkID) == (30, "mine", "net7")
            """)),
    "SLAM Init": ("""
        OP = DELAY = "CSlamStream::Init"
        sim.set_value(OP + ".camera_system", 3)
        target, record = create(sensor(), "SlamS"), zel.SlamTransformationsParams()
        call = lambda: target.Init(record)
        """, """
        record.CameraSystem = zel.SlamS.ECoordinateSystem.VirtualCameraRightCamera
        """, """
        assert record.CameraSystem == zel.SlamS.ECoordinateSystem.VirtualCameraRightCamera
        """),
    "point-cloud Init with its voxel filter": ("""
        OP, DELAY = "CPointCloudStream::Init(voxel)", "CPointCloudStream::Init"
        sim.set_value(OP + ".MaxDepth", 2500)
        target, voxel = create(sensor(), "PointCloudS"), zel.VoxelFilterParams()
        call = lambda: target.Init(voxel)
        """, """
        voxel.MaxDepth = 7000
        voxel.VoxelLeafSizeX = 8
        """, """
        assert (voxel.MaxDepth, voxel.VoxelLeafSizeX) == (7000, 8)
        """),
}


@pytest.mark.parametrize("case", WRITTEN_MEANWHILE)
def test_what_another_thread_writes_while_init_waits_stays_where_the_device_writes_too(case):
    run_while_the_call_waits(*WRITTEN_MEANWHILE[case], delay="DELAY")


# --- Python code that runs while the call holds its objects ------------------------------------------

# A signal handler that fills the object the interrupted call fills, once the device has answered
# that call: (setup, the interrupted call, what the handler does, what holds afterwards). The
# handler's call comes second: it is handed what the interrupted call wrote, and its own write is
# the one that stays.
IN_HANDLER = {
    "sensor Init with records": ("""
        OP = "CZelSensorExt::Init"
        target, hw, params = zel.ZelSensor("sim"), zel.HwInformation(), zel.DeviceParamsExt()
        call = lambda: target.Init(hw, params)
        """, """
        try:
            target.Init(hw, params)
        except RuntimeError as error:
            done.append(str(error))
        """, """
        assert len(done) == 1 and "(err - 0x50003e9)" in done[0], done
        assert "FPS=30" in journaled(OP)[1], journaled(OP)
        assert keys_of(hw) == DESCRIBED and (params.FPS, params.CalibrationDirName) == (30, "factory")
        """),
    "SLAM Init": ("""
        OP = "CSlamStream::Init"
        sim.set_value(OP + ".camera_system", 3)
        target, record = create(sensor(), "SlamS"), zel.SlamTransformationsParams()
        call = lambda: target.Init(record)
        """, """
        sim.set_value(OP + ".camera_system", 2)
        target.Init(record)
        """, """
        assert [args[0] for args in journaled(OP)] == ["1", "3"], journaled(OP)
        assert int(record.CameraSystem) == 2
        """),
    "sensor Start with sizes": ("""
        OP = "CZelSensorExt::Start"
        sim.set_value(OP + ".sizes", [1, 11, 11])
        target, other, sizes, hw = zel.ZelSensor("sim"), zel.ZelSensor("sim"), zel.MapUintPoint(), zel.HwInformation()
        target.Init()
        other.Init()
        call = lambda: target.Start(sizes, hw)
        """, """
        sim.set_value(OP + ".sizes", [1, 22, 22])
        other.Start(sizes, hw)
        """, """
        assert len(journaled(OP)) == 2
        assert {key: (sizes[key].x, sizes[key].y) for key in sizes} == {1: (22, 22)}
        """),
    "sensor inject": ("""
        OP = "CZelSensorExt::InjectStereoImage2DepthStream"
        target, frame = zel.ZelSensor("sim"), zel.ImageF()
        pixels = np.arange(12, dtype=np.uint8).reshape(3, 4)
        call = lambda: target.InjectStereoImage2DepthStream(4, 3, 1, pixels, frame)
        """, """
        target.InjectStereoImage2DepthStream(4, 3, 1, pixels[::-1].copy(), frame)
        """, """
        assert frame.FrameIndex == 2
        assert np.array_equal(np.asarray(frame), pixels[::-1])
        """),
}


@pytest.mark.parametrize("case", IN_HANDLER)
def test_a_signal_handler_that_fills_the_same_object_comes_second(case):
    setup, handler, holds = IN_HANDLER[case]
    run("""
        {setup}
        done = []

        def on_alarm(signum, stack):
            {handler}
            done.append("handler")

        alarm = Alarm(on_alarm)

        def signal_then_let_go():
            wait_until(lambda: journaled(OP), "the call never reached the device")
            alarm.send()
            let_go(OP)

        sim.clear_journal()
        hold(OP)
        helper = Call(signal_then_let_go)
        call()
        assert helper.result() is None, repr(helper.error)
        assert done[-1:] == ["handler"], done
        done.pop()
        {holds}
    """, setup=block(setup, 0), handler=block(handler, 4), holds=block(holds, 0))


def test_a_callback_that_fills_the_record_a_waiting_init_fills_comes_second():
    # The SLAM stream's callback, on the device's thread, reads the record and inits the stream
    # with it while another Init with that record waits for the device.
    run("""
        OP = "CSlamStream::Init"
        target, record = create(sensor(), "SlamS"), zel.SlamTransformationsParams()
        sim.set_value(OP + ".camera_system", 3)
        calling, read = threading.Event(), []

        def on_frame(stream, frame, error):
            if calling.is_set():
                return
            calling.set()
            read.append(int(record.CameraSystem))
            target.Init(record)

        sim.clear_journal()
        hold(OP)
        worker = Call(lambda: target.Init(record))
        wait_until(lambda: journaled(OP), "the first Init never reached the device")
        target.Register(on_frame)
        target.Start()
        assert calling.wait(DEADLINE)
        time.sleep(0.02)  # time for the callback's Init to get as far as it can
        let_go(OP)
        assert worker.result() is None
        wait_until(lambda: len(journaled(OP)) == 2, "the callback's Init never reached the device")
        target.Stop()
        target.Register(None)
        assert read == [1], read
        assert [args[0] for args in journaled(OP)] == ["1", "3"], journaled(OP)
        assert int(record.CameraSystem) == 3
    """)
