"""The sensor's Init writes what the SDK wrote into the caller's "HwInformation": entries the
device does not describe are erased, the others are assigned where they stand. A Python view
into an entry that may be erased refuses the call before the device is asked, with the maps' own
BufferError; a view that another thread takes while the device works stops the write-back, and
Init says so. A view never reads an erased entry's memory. The cases where a fault would read
freed memory run in a child process.

The simulated device describes channels 0 to 4, sensors 0 to 3 and the injectors
"StereoInjector" and "TrackingInjector".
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


def chosen_params():
    params = zel.DeviceParamsExt()
    params.FPS, params.CalibrationDirName = 15, "mine"
    return params


def chosen_network():
    network = zel.CnnLoadParams()
    network.NetworkID = "net"
    return network


def params_of(params, network):
    return (params.FPS, params.CalibrationDirName), network.NetworkID


# Each Init form with a HwInformation, given the records it may take.
FORMS = {
    "hw": lambda sensor, hw, params, network: sensor.Init(hw),
    "hw+params": lambda sensor, hw, params, network: sensor.Init(hw, params),
    "hw+params+cnn": lambda sensor, hw, params, network: sensor.Init(hw, params, network),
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


# What Python holds into an added entry: (add the entry, take the view, what the view reads, the
# map that refuses).
VIEWS = {
    "channel": (add_channel, lambda hw: hw.Channels[7], channel_read, "MapUintHwChannel"),
    "channel from items()": (add_channel, lambda hw: [v for k, v in hw.Channels.items() if k == 7][0],
                             channel_read, "MapUintHwChannel"),
    "channel's field": (add_channel, lambda hw: hw.Channels[7].ControlParams,
                        lambda f: (f.FPS, f.ChunkSize, list(f.AvailableImageFormats)), "MapUintHwChannel"),
    "channel's SensorsID": (add_channel, lambda hw: hw.Channels[7].SensorsID, list, "MapUintHwChannel"),
    "field's vector": (add_channel, lambda hw: hw.Channels[7].ControlParams.AvailableImageFormats, list,
                       "MapUintHwChannel"),
    "sensor": (add_sensor, lambda hw: hw.Sensors[9], lambda s: (s.Id, s.Model, list(s.ConnectedChannels)),
               "MapUintSensorParams"),
    "sensor's ConnectedChannels": (add_sensor, lambda hw: hw.Sensors[9].ConnectedChannels, list,
                                   "MapUintSensorParams"),
    "injector": (add_injector, lambda hw: hw.Injectors["Mine"],
                 lambda i: (i.StreamerName, list(i.ConnectedChannels)), "MapStringInjectorParams"),
    "injector's ConnectedChannels": (add_injector, lambda hw: hw.Injectors["Mine"].ConnectedChannels, list,
                                     "MapStringInjectorParams"),
}


def keys_of(hw):
    return sorted(hw.Channels), sorted(hw.Sensors), sorted(hw.Injectors)


def during_init(make, meanwhile):
    # Runs Init on a thread of its own and `meanwhile(hw)` on this one once the device has the call
    # (its journal entry), that is once Init has passed its own checks and released the
    # interpreter lock. Forced switches of the lock are off, so that from that check through
    # `meanwhile` this thread keeps the lock, which Init needs to write back: if Init has not
    # returned when this thread looks, it writes back after `meanwhile`. When it has (a machine
    # too slow for the device's answer time), it tries again with a longer time.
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
@pytest.mark.parametrize("view", list(VIEWS))
def test_a_view_into_an_entry_refuses_init_before_the_device_is_asked(tmp_path, view, form):
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS[{view!r}]
init = FORMS[{form!r}]
hw, params, network = zel.HwInformation(), chosen_params(), chosen_network()
add(hw)
held = take(hw)
before, keys = read(held), keys_of(hw)
sensor = zel.ZelSensor("sim")
sim.clear_journal()
try:
    init(sensor, hw, params, network)
    raise AssertionError("Init went on with a view into an entry it may erase; the view reads " + repr(read(held)))
except BufferError as error:
    assert str(error).startswith("Init was not called"), str(error)
    assert refusing + " " + REFUSAL in str(error), str(error)
# The view reads its own entry; nothing reached the device or changed.
assert read(held) == before, (read(held), before)
assert keys_of(hw) == keys
assert params_of(params, network) == ((15, "mine"), "net")
assert sim.journal("CZelSensorExt::Init") == []
assert sensor.State == zel.ZelSensor.Uninitialized
# Once the view is gone, Init writes what the device described.
del held
gc.collect()
init(sensor, hw, params, network)
assert sorted(hw.Channels) == DESCRIBED_CHANNELS and 9 not in hw.Sensors and "Mine" not in hw.Injectors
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
    assert str(init.value).endswith(str(own.value))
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
    """The device has initialised, but the write-back would erase the viewed entry: every record
    keeps what it held, and Init says that what the SDK wrote was not written back."""
    run_case(tmp_path, f"""
add, take, read, refusing = VIEWS[{view!r}]
init = FORMS[{form!r}]
params, network = chosen_params(), chosen_network()


def make():
    sensor, hw = zel.ZelSensor("sim"), zel.HwInformation()
    return sensor, hw, lambda: init(sensor, hw, params, network)


def meanwhile(hw):
    add(hw)
    held = take(hw)
    return held, read(held), keys_of(hw)


sensor, hw, (held, before, keys), raised = during_init(make, meanwhile)
assert isinstance(raised, BufferError), "Init wrote back under the view, which reads " + repr(read(held))
text = str(raised)
assert text.startswith("The SDK's Init succeeded, but what it wrote was not written back"), text
assert refusing + " " + REFUSAL in text, text
assert read(held) == before, (read(held), before)
assert keys_of(hw) == keys
assert params_of(params, network) == ((15, "mine"), "net")
assert sensor.State == zel.ZelSensor.Initialized
""")


def test_a_view_taken_while_the_device_refuses_stops_the_write_back_and_init_names_the_refusal(tmp_path):
    run_case(tmp_path, """
add, take, read, refusing = VIEWS["channel"]


def make():
    # A second Init: the device refuses it once it has taken its time.
    sensor, hw = zel.ZelSensor("sim"), zel.HwInformation()
    sensor.Init()
    return sensor, hw, lambda: sensor.Init(hw)


def meanwhile(hw):
    add(hw)
    held = take(hw)
    return held, read(held)


sensor, hw, (held, before), raised = during_init(make, meanwhile)
assert isinstance(raised, BufferError), "Init wrote back under the view, which reads " + repr(read(held))
text = str(raised)
assert text.startswith("The SDK's Init failed (\\"CZelSensorExt::Init is not allowed in the sensor's present state\\"), but"), text
assert read(held) == before and sorted(hw.Channels) == [7]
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
