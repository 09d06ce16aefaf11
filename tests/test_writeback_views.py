"""The sensor's Init writes what the SDK wrote into the caller's "HwInformation": entries it was
handed that the device does not describe are erased, the others are assigned where they stand. A
live Python view never stops Init from asking the device, and a view of an entry the device
describes again never stops the write-back: it shows the new values. Only when the device's
description lacks an entry that Init handed it and that a view points into (one the caller added
before Init), whether the view was taken before or while the device works, is the write-back
refused after the SDK's call: every object passed keeps what it held, and Init raises BufferError
telling how the SDK answered, with its code and text. A view never reads an erased entry's memory.
The cases where a fault would read freed memory run in a child process.

The simulated device describes channels 0 to 4, sensors 0 to 3 and the injectors
"StereoInjector" and "TrackingInjector", the same at every Init.
"""
import gc

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script

# Shared with the child processes.
PRELUDE = """
import gc
import sys
import threading
import time

import ZelSimControl as sim
import ZelStreamsPyth as zel

sim.reset()
sim.set_journaling(True)

DESCRIBED_CHANNELS = [0, 1, 2, 3, 4]
REFUSAL = "cannot remove an entry while a view of it is alive; release those views first"


def described():
    info = zel.HwInformation()
    zel.ZelSensor("sim").Init(info)
    return info


# Each Init form with a HwInformation, given the records it may take.
FORMS = {
    "hw": lambda sensor, hw, params, network: sensor.Init(hw),
    "hw+params": lambda sensor, hw, params, network: sensor.Init(hw, params),
    "hw+params+cnn": lambda sensor, hw, params, network: sensor.Init(hw, params, network),
}


def open_records():
    # The parameters as a caller leaves them open; the SDK fills what it is passed of them.
    return zel.DeviceParamsExt(), zel.CnnLoadParams()


def params_of(params, network):
    return (params.FPS, params.CalibrationDirName), network.NetworkID


OPEN = ((4294967295, ""), "")
# What each form's Init leaves in the parameters when it writes back.
FILLED = {"hw": OPEN, "hw+params": ((30, "factory"), ""), "hw+params+cnn": ((30, "factory"), "default")}

# Init's BufferError: how the SDK answered, then the map's own refusal.
REFUSED_WRITE_BACK = (", but what it wrote was not written back, and the objects passed to Init keep what they "
                      "held (a view points into an entry that the device's description lacks): ")


def outcome_of(refusal):
    text = str(refusal)
    assert text.startswith("The SDK's Init ") and REFUSED_WRITE_BACK in text, text
    outcome, rest = text[len("The SDK's Init "):].split(REFUSED_WRITE_BACK)
    return outcome, rest


SUCCEEDED = 'succeeded (0x0: "Success")'
# A scripted refusal whose text is not UTF-8, and how Init's messages show that text.
REFUSED_CODE, REFUSED_TEXT = 0x05000777, b"caf\\xe9 refus\\xe9"
REFUSED_SHOWN = r"caf\\xe9 refus\\xe9"


# How the device refuses Init once it has taken its time, writing nothing: (prepare the sensor,
# the code and the text of the refusal, the sensor's state afterwards).
REFUSALS = {
    # The text is not UTF-8: the message shows its bytes as Python's backslashreplace does.
    "scripted": (lambda sensor: sim.fail("CZelSensorExt::Init", REFUSED_CODE, REFUSED_TEXT), REFUSED_CODE,
                 REFUSED_SHOWN, "Uninitialized"),
    # A second Init.
    "initialised already": (lambda sensor: sensor.Init(), 0x50003E9,
                            "CZelSensorExt::Init is not allowed in the sensor\\'s present state", "Initialized"),
}


# Entries under keys the device does not describe, with values of their own. Adding one keeps
# the interpreter lock throughout.
def add_channel(hw, key=7):
    hw.Channels[key] = zel.HwChannel()
    channel = hw.Channels[key]
    channel.ControlParams.FPS, channel.ControlParams.ChunkSize = 777, 778
    channel.ControlParams.AvailableImageFormats.append(zel.EImageFormat.RGB)
    channel.SensorsID.extend([70, 71])


def add_sensor(hw):
    hw.Sensors[9] = zel.SensorParams()
    hw.Sensors[9].ConnectedChannels.extend([90, 91])


# Made before any test asks the device to take its time. (InjectorParams has no constructor.)
INJECTORS = described().Injectors


def add_injector(hw):
    hw.Injectors["Mine"] = INJECTORS["TrackingInjector"]
    hw.Injectors["Mine"].ConnectedChannels.append(92)


def channel_read(c):
    return c.Type, c.Id, c.ControlParams.FPS, c.ControlParams.ChunkSize, list(c.SensorsID)


def field_read(f):
    return f.FPS, f.ChunkSize, list(f.AvailableImageFormats)


def sensor_read(s):
    return s.Id, s.Model, list(s.ConnectedChannels)


def injector_read(i):
    return i.StreamerName, list(i.ConnectedChannels)


# What Python holds into an added entry: (add the entry, take the view, what the view reads, the
# map that refuses).
VIEWS = {
    "channel": (add_channel, lambda hw: hw.Channels[7], channel_read, "MapUintHwChannel"),
    "channel from items()": (add_channel, lambda hw: [v for k, v in hw.Channels.items() if k == 7][0],
                             channel_read, "MapUintHwChannel"),
    "channel's field": (add_channel, lambda hw: hw.Channels[7].ControlParams, field_read, "MapUintHwChannel"),
    "channel's SensorsID": (add_channel, lambda hw: hw.Channels[7].SensorsID, list, "MapUintHwChannel"),
    "field's vector": (add_channel, lambda hw: hw.Channels[7].ControlParams.AvailableImageFormats, list,
                       "MapUintHwChannel"),
    "sensor": (add_sensor, lambda hw: hw.Sensors[9], sensor_read, "MapUintSensorParams"),
    "sensor's ConnectedChannels": (add_sensor, lambda hw: hw.Sensors[9].ConnectedChannels, list,
                                   "MapUintSensorParams"),
    "injector": (add_injector, lambda hw: hw.Injectors["Mine"], injector_read, "MapStringInjectorParams"),
    "injector's ConnectedChannels": (add_injector, lambda hw: hw.Injectors["Mine"].ConnectedChannels, list,
                                     "MapStringInjectorParams"),
}


def last(iterable):
    # What a loop over `iterable` leaves in its variable.
    for item in iterable:
        pass
    return item


def change_channel(c):
    c.ControlParams.FPS = 99
    c.SensorsID.append(42)


def change_field(f):
    f.FPS = 99
    f.AvailableImageFormats.append(zel.EImageFormat.RGB)


def change_connections(record):
    record.ConnectedChannels.append(42)


# What Python holds into an entry the device describes, after an Init: (take the view, change
# what it reads, what it reads).
KEPT_VIEWS = {
    "channel": (lambda hw: hw.Channels[3], change_channel, channel_read),
    "channel left by a loop over items()": (lambda hw: last(hw.Channels.items())[1], change_channel, channel_read),
    "channel left by a loop over values()": (lambda hw: last(hw.Channels.values()), change_channel, channel_read),
    "channel's field": (lambda hw: hw.Channels[3].ControlParams, change_field, field_read),
    "channel's SensorsID": (lambda hw: hw.Channels[3].SensorsID, lambda v: v.append(42), list),
    "field's vector": (lambda hw: hw.Channels[3].ControlParams.AvailableImageFormats,
                       lambda v: v.append(zel.EImageFormat.RGB), list),
    "sensor left by a loop over values()": (lambda hw: last(hw.Sensors.values()), change_connections, sensor_read),
    "sensor's ConnectedChannels": (lambda hw: hw.Sensors[3].ConnectedChannels, lambda v: v.append(42), list),
    "injector left by a loop over items()": (lambda hw: last(hw.Injectors.items())[1], change_connections,
                                             injector_read),
}


def keys_of(hw):
    return sorted(hw.Channels), sorted(hw.Sensors), sorted(hw.Injectors)


def during_init(make, meanwhile):
    # Runs Init on a thread of its own and `meanwhile(hw)` on this one once the device has the call
    # (its journal entry), that is once Init has copied the records and released the interpreter
    # lock. Forced switches of the lock are off, so that from that check through `meanwhile` this
    # thread keeps the lock, which Init needs to write back: if Init has not returned when this
    # thread looks, it writes back after `meanwhile`. When it has (a machine too slow for the
    # device's answer time), it tries again with a longer time.
    # `make()` gives (sensor, hw, the call); returns (sensor, hw, what `meanwhile` returned,
    # the exception Init raised or None).
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        for delay in (200, 800, 3200, 12800):
            sim.set_value("CZelSensorExt::Init.delay_ms", delay)
            sensor, hw, call = make()
            sim.clear_journal()
            done, raised = threading.Event(), []

            def work():
                try:
                    call()
                except BaseException as error:
                    raised.append(error)
                done.set()

            worker = threading.Thread(target=work)
            worker.start()
            deadline = time.monotonic() + 60
            while not sim.journal("CZelSensorExt::Init"):
                assert time.monotonic() < deadline, "Init never reached the device"
                time.sleep(0.001)
            held = None if done.is_set() else meanwhile(hw)
            worker.join()
            if held is not None:
                return sensor, hw, held, (raised or [None])[0]
        raise AssertionError("Init always returned before the other thread could take its view")
    finally:
        sys.setswitchinterval(interval)
        sim.clear_value("CZelSensorExt::Init.delay_ms")
"""
exec(PRELUDE)


def run_case(tmp_path, body):
    log = f"sim.set_log_path({str(tmp_path / 'zel.log')!r})\n"
    run_script(PRELUDE + log + body + "\nprint('ok')\n", timeout=300)


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("view", list(KEPT_VIEWS))
def test_a_view_of_a_described_entry_does_not_stop_a_reconnect(tmp_path, view, form):
    """Init, a view left alive (by a loop printing the description, say), Terminate and Init
    again: the device describes the viewed entry again, so the second Init writes back, and the
    view shows what the device described, not what it was changed to in between."""
    run_case(tmp_path, f"""
take, change, read = KEPT_VIEWS[{view!r}]
init = FORMS[{form!r}]
expected = read(take(described()))
sensor, hw, (params, network) = zel.ZelSensor("sim"), zel.HwInformation(), open_records()
init(sensor, hw, params, network)
held = take(hw)
change(held)
assert read(held) != expected
sensor.Terminate()
init(sensor, hw, params, network)
assert sensor.State == zel.ZelSensor.Initialized
assert read(held) == expected, (read(held), expected)
assert keys_of(hw) == keys_of(described())
assert params_of(params, network) == FILLED[{form!r}]
""")


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("view", list(VIEWS))
def test_a_view_into_an_added_entry_stops_the_write_back_after_the_device_answered(tmp_path, view, form):
    """The device is asked and initialises, but its description lacks the viewed entry: nothing is
    written back, and Init says that the SDK's Init succeeded."""
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS[{view!r}]
init = FORMS[{form!r}]
(params, network), hw = open_records(), zel.HwInformation()
add(hw)
held = take(hw)
before, keys = read(held), keys_of(hw)
sensor = zel.ZelSensor("sim")
sim.clear_journal()
try:
    init(sensor, hw, params, network)
    raise AssertionError("Init wrote back under a view of an entry it erased")
except BufferError as error:
    outcome, refused = outcome_of(error)
assert (outcome, refused) == (SUCCEEDED, refusing + " " + REFUSAL)
# The device was asked and initialised; nothing it wrote reached the objects passed.
assert len(sim.journal("CZelSensorExt::Init")) == 1
assert sensor.State == zel.ZelSensor.Initialized
assert read(held) == before, (read(held), before)
assert keys_of(hw) == keys
assert params_of(params, network) == OPEN
# Once the view is gone, a reconnect writes what the device described.
del held
gc.collect()
sensor.Terminate()
init(sensor, hw, params, network)
assert keys_of(hw) == keys_of(described())
assert params_of(params, network) == FILLED[{form!r}]
""")


def test_the_refusal_is_the_maps_own():
    """Init refuses with the text that erasing the entry from the map itself gives."""
    hw = zel.HwInformation()
    add_channel(hw)
    view = hw.Channels[7]
    with pytest.raises(BufferError) as own:
        del hw.Channels[7]
    with pytest.raises(BufferError) as init:
        zel.ZelSensor("sim").Init(hw)
    assert outcome_of(init.value) == (SUCCEEDED, str(own.value))
    assert view.ControlParams.FPS == 777


@pytest.mark.parametrize(
    "other",
    [
        lambda hw: hw.Channels,
        lambda hw: (hw.Sensors.keys(), hw.Injectors.values(), hw.Channels.items()),
        lambda hw: iter(hw.Channels),
        lambda hw: hw.GetChannelsPerSensor(3)[3],
        lambda hw: hw.GetInjectorsPerChannel(0)["StereoInjector"].ConnectedChannels,
        lambda hw: described().Channels[0],
    ],
    ids=["map", "map views", "map iterator", "entry of a query's copy", "vector of a query's copy",
         "entry of another description"],
)
def test_views_that_init_cannot_erase_do_not_refuse_it(other):
    hw = described()
    add_channel(hw)
    held = other(hw)  # noqa: F841 (alive through Init)
    sensor = zel.ZelSensor("sim")
    sensor.Init(hw)
    assert sensor.State == zel.ZelSensor.Initialized
    assert sorted(hw.Channels) == DESCRIBED_CHANNELS


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("view", list(VIEWS))
def test_a_view_taken_while_the_device_works_stops_the_write_back(tmp_path, view, form):
    """The device has initialised, but the write-back would erase the entry it was handed and a
    view taken meanwhile points into: every record keeps what it held, and Init says that what the
    SDK wrote was not written back."""
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS[{view!r}]
init = FORMS[{form!r}]
params, network = open_records()


def make():
    sensor, hw = zel.ZelSensor("sim"), zel.HwInformation()
    add(hw)
    return sensor, hw, lambda: init(sensor, hw, params, network)


def meanwhile(hw):
    held = take(hw)
    return held, read(held), keys_of(hw)


sensor, hw, (held, before, keys), raised = during_init(make, meanwhile)
assert isinstance(raised, BufferError), "Init wrote back under the view, which reads " + repr(read(held))
assert outcome_of(raised) == (SUCCEEDED, refusing + " " + REFUSAL)
assert read(held) == before, (read(held), before)
assert keys_of(hw) == keys
assert params_of(params, network) == OPEN
assert sensor.State == zel.ZelSensor.Initialized
""")


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("refusal", list(REFUSALS))
def test_a_view_taken_while_the_device_refuses_stops_nothing_and_init_names_the_refusal(tmp_path, refusal, form):
    """The device refuses without writing, while a view is taken of an entry Init handed it, or
    of one added meanwhile: the write-back erases nothing, so Init raises the device's refusal and
    both entries stay."""
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS["channel"]
prepare, code, text, state = REFUSALS[{refusal!r}]
init = FORMS[{form!r}]
params, network = open_records()


def make():
    sensor, hw = zel.ZelSensor("sim"), zel.HwInformation()
    add_channel(hw, key=8)
    prepare(sensor)
    return sensor, hw, lambda: init(sensor, hw, params, network)


def meanwhile(hw):
    add(hw)
    return (take(hw), hw.Channels[8]), (read(take(hw)), channel_read(hw.Channels[8]))


sensor, hw, (held, before), raised = during_init(make, meanwhile)
assert isinstance(raised, RuntimeError), repr(raised)
assert str(raised).startswith(f"---- Zel Error: (err - {{code:#x}}) "), str(raised)
assert str(raised).endswith('Additional Log: "' + text + '"'), str(raised)
assert (read(held[0]), channel_read(held[1])) == before and keys_of(hw) == ([7, 8], [], [])
assert params_of(params, network) == OPEN
assert sensor.State == getattr(zel.ZelSensor, state)
""")


@pytest.mark.parametrize("form", list(FORMS))
def test_a_view_taken_before_a_refusing_device_stops_nothing(tmp_path, form):
    """The device refuses without writing: the write-back erases nothing, so Init raises the
    device's refusal and the view's entry stays."""
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS["channel"]
init = FORMS[{form!r}]
(params, network), hw = open_records(), zel.HwInformation()
add(hw)
held = take(hw)
before = read(held)
sensor = zel.ZelSensor("sim")
sim.fail("CZelSensorExt::Init", REFUSED_CODE, REFUSED_TEXT)
try:
    init(sensor, hw, params, network)
    raise AssertionError("the device's refusal went unnoticed")
except RuntimeError as error:
    text = str(error)
assert text.startswith("---- Zel Error: (err - 0x5000777) "), text
assert text.endswith('Additional Log: "' + REFUSED_SHOWN + '"'), text
assert read(held) == before and keys_of(hw) == ([7], [], [])
assert params_of(params, network) == OPEN
assert sensor.State == zel.ZelSensor.Uninitialized
""")


def test_views_of_entries_that_stay_show_what_the_device_wrote(tmp_path):
    """A view taken while the device works, of an entry the device describes (whose vector the
    write-back reallocates), stays valid: the entry is assigned where it stands."""
    run_case(tmp_path, """
def make():
    sensor, hw = zel.ZelSensor("sim"), zel.HwInformation()
    return sensor, hw, lambda: sensor.Init(hw)


def meanwhile(hw):
    add_channel(hw, key=0)
    channel = hw.Channels[0]
    return channel, channel.SensorsID, channel.ControlParams.AvailableImageFormats


sensor, hw, (channel, ids, formats), raised = during_init(make, meanwhile)
assert raised is None, raised
assert sorted(hw.Channels) == DESCRIBED_CHANNELS
assert channel_read(channel) == (zel.EChannelType.Depth, 0, 4294967295, 0, [0, 1])
assert list(ids) == [0, 1]
assert list(formats) == [zel.EImageFormat.Depth, zel.EImageFormat.Y]
""")
