"""The sensor: construction, lifecycle, the start's channel sizes and the stream factories."""
import gc
import threading

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_not_initialised
from interpreter_lock import runs_while_the_device_works
from thread_states import counts, settle

S = zel.ZelSensor
ANY = 4294967295
WRONG_STATE = 0x050003E9
DISCONNECTED = 0x0500000D


def hw():
    return zel.HwInformation()


def sdk_calls():
    """The sensor operations the SDK received, factories included."""
    return sim.journal("CZelSensorExt::")


def sizes_of(channel_sizes):
    return {key: (channel_sizes[key].x, channel_sizes[key].y) for key in channel_sizes}


def live(kind):
    """SDK objects of a kind alive now, once earlier tests' garbage is gone."""
    gc.collect()
    return sim.live(kind)


def point_map(entries):
    result = zel.MapUintPoint()
    for key, (x, y) in entries.items():
        result[key] = zel.Point2D(x, y)
    return result


# Every operation of the sensor built so far, each form once.
OPERATIONS = {
    "Init()": lambda s: s.Init(),
    "Init(hw)": lambda s: s.Init(hw()),
    "Init(hw, params)": lambda s: s.Init(hw(), zel.DeviceParamsExt()),
    "Init(hw, params, cnn)": lambda s: s.Init(hw(), zel.DeviceParamsExt(), zel.CnnLoadParams()),
    "Start()": lambda s: s.Start(),
    "Start(sizes, hw)": lambda s: s.Start(zel.MapUintPoint(), hw()),
    "Terminate": lambda s: s.Terminate(),
    "Connect": lambda s: s.Connect(),
    "Disconnect": lambda s: s.Disconnect(),
    "Reset": lambda s: s.Reset(),
    "ConnectionState": lambda s: s.ConnectionState,
    "State": lambda s: s.State,
    "CreateDepthStream": lambda s: s.CreateDepthStream(),
    "CreateImageStream()": lambda s: s.CreateImageStream(),
    "CreateImageStream(int)": lambda s: s.CreateImageStream(1),
    "CreateImageStream(str)": lambda s: s.CreateImageStream("camera"),
    "CreateStereoStream": lambda s: s.CreateStereoStream(),
    "CreateImuStream": lambda s: s.CreateImuStream(),
    "CreateSlamStream": lambda s: s.CreateSlamStream(),
    "CreateFeaturesTrackingStream": lambda s: s.CreateFeaturesTrackingStream(),
    "CreatePointCloudStream": lambda s: s.CreatePointCloudStream(),
    "CreateHistogramStream": lambda s: s.CreateHistogramStream(0),
    "CreateCnnStream": lambda s: s.CreateCnnStream(),
    "CreateInjectionStream": lambda s: s.CreateInjectionStream(),
    "CreateCnnAppStream()": lambda s: s.CreateCnnAppStream(),
    "CreateCnnAppStream(int)": lambda s: s.CreateCnnAppStream(2),
    "CreateCnnAppStream(int, str)": lambda s: s.CreateCnnAppStream(2, "net"),
    "CreateCnnAppStream(str)": lambda s: s.CreateCnnAppStream("net"),
}


# --- construction -------------------------------------------------------------------------------

@pytest.mark.parametrize("name", ["", "sim", "<empty>"])
def test_constructor_passes_the_text_and_an_empty_second_text_and_nothing_else(name):
    S(name)
    assert sdk_calls() == [("CZelSensorExt::Create", [name, ""])]


def test_constructor_needs_a_text():
    with pytest.raises(TypeError):
        S()
    with pytest.raises(TypeError):
        S(None)


@pytest.fixture(params=["reserved name", "scripted empty result"])
def empty_sensor(request):
    if request.param == "reserved name":
        sensor = S("<empty>")
    else:
        sim.empty("CZelSensorExt::Create")
        sensor = S("sim")
    sim.clear_journal()
    return sensor


@pytest.mark.parametrize("operation", OPERATIONS.values(), ids=OPERATIONS.keys())
def test_empty_sensor_raises_not_initialised_from_every_operation(empty_sensor, operation):
    expect_not_initialised(lambda: operation(empty_sensor), "Sensor hasn't initilized")
    assert sdk_calls() == []


def test_releasing_a_sensor_neither_terminates_nor_disconnects_it():
    before = live("sensor")
    sensor = S("sim")
    sensor.Connect()
    sensor.Init()
    sim.clear_journal()
    del sensor
    assert sdk_calls() == []
    assert live("sensor") == before


# --- lifecycle ----------------------------------------------------------------------------------

@pytest.mark.parametrize(
    "steps, state, connection",
    [
        ([], S.Uninitialized, S.UnknownConnection),
        (["Connect"], S.Uninitialized, S.Connected),
        (["Init", "Start"], S.Started, S.UnknownConnection),
        (["Connect", "Init", "Start", "Disconnect"], S.SensorDisconnected, S.Disconnected),
        (["Connect", "Init", "Disconnect", "Connect"], S.Uninitialized, S.Connected),
        (["Init", "Start", "Terminate"], S.Uninitialized, S.UnknownConnection),
        (["Init", "Reset", "Init"], S.Initialized, S.UnknownConnection),
    ],
)
def test_lifecycle_reaches_the_sdk_and_the_properties_report_its_state(steps, state, connection):
    sensor = S("sim")
    for step in steps:
        getattr(sensor, step)()
    assert [op for op, _ in sdk_calls()][1:] == [f"CZelSensorExt::{step}" for step in steps]
    assert (sensor.State, sensor.ConnectionState) == (state, connection)
    assert isinstance(sensor.State, S.EState) and isinstance(sensor.ConnectionState, S.EConnectionState)


@pytest.mark.parametrize(
    "steps, refused, code",
    [
        ([], "Start", WRONG_STATE),
        (["Init", "Start"], "Init", WRONG_STATE),
        (["Connect", "Disconnect"], "Init", DISCONNECTED),
    ],
)
def test_operations_out_of_order_raise_the_sdk_refusal(steps, refused, code):
    sensor = S("sim")
    for step in steps:
        getattr(sensor, step)()
    state = sensor.State
    expect_error(getattr(sensor, refused), "err", code)
    assert sensor.State == state


LIFECYCLE = [name for name in OPERATIONS if name.split("(")[0] in
             ("Init", "Start", "Terminate", "Connect", "Disconnect", "Reset")]


@pytest.mark.parametrize("name", LIFECYCLE)
def test_scripted_refusal_raises_the_sdk_code_and_text_and_changes_nothing(name):
    sensor = S("sim")
    sim.fail("CZelSensorExt::" + name.split("(")[0], 0x05000190, "the device said no")
    expect_error(lambda: OPERATIONS[name](sensor), "err", 0x05000190, "the device said no")
    assert (sensor.State, sensor.ConnectionState) == (S.Uninitialized, S.UnknownConnection)


@pytest.mark.parametrize("op, before", [
    ("Connect", []), ("Disconnect", ["Connect"]), ("Init", []), ("Start", ["Init"]),
    ("Terminate", ["Init"]), ("Reset", []),
])
def test_lifecycle_calls_release_the_interpreter_lock_while_the_device_answers(op, before):
    sensor = S("sim")
    for step in before:
        getattr(sensor, step)()
    sim.set_value(f"CZelSensorExt::{op}.delay_ms", 400)
    sim.clear_journal()
    assert runs_while_the_device_works(getattr(sensor, op), lambda: sim.journal("CZelSensorExt::" + op))


# --- Init's forms -------------------------------------------------------------------------------

DEFAULT_NETWORK = ["NetworkID=", "DdrWorkspaceSize=70000000"]


def chosen_params():
    params = zel.DeviceParamsExt()
    params.FPS = 15
    params.SensorRes = zel.ESensorResolution.Full
    params.CalibrationDirName = "mine"
    return params


def chosen_network():
    network = zel.CnnLoadParams()
    network.NetworkID = "net"
    return network


@pytest.mark.parametrize(
    "init, expected",
    [
        (lambda s: s.Init(), ["()"]),
        (lambda s: s.Init(hw()), ["(hw,params,cnn)", "SensorRes=0", "FPS=4294967295"] + DEFAULT_NETWORK),
        (lambda s: s.Init(hw(), zel.DeviceParamsExt()),
         ["(hw,paramsExt)", "SensorRes=0", "FPS=4294967295", "InjectionType=0", "CalibrationDirName="]),
        (lambda s: s.Init(hw(), chosen_params()),
         ["(hw,paramsExt)", "SensorRes=3", "FPS=15", "InjectionType=0", "CalibrationDirName=mine"]),
        (lambda s: s.Init(hw(), chosen_params(), chosen_network()),
         ["(hw,paramsExt,cnn)", "SensorRes=3", "FPS=15", "InjectionType=0", "CalibrationDirName=mine",
          "NetworkID=net", "DdrWorkspaceSize=70000000"]),
    ],
    ids=["none", "hw", "hw+params", "hw+chosen params", "hw+params+cnn"],
)
def test_init_forms_as_the_sdk_sees_them(init, expected):
    sensor = S("sim")
    sim.clear_journal()
    init(sensor)
    assert sdk_calls() == [("CZelSensorExt::Init", expected)]


@pytest.mark.parametrize("with_network", [False, True])
def test_init_writes_into_the_callers_objects(with_network):
    info, params, network = hw(), zel.DeviceParamsExt(), zel.CnnLoadParams()
    channels = info.Channels
    sim.set_value("CZelSensorExt::Init.FPS", 25)
    if with_network:
        S("sim").Init(info, params, network)
    else:
        S("sim").Init(info, params)
    assert sorted(channels) == [0, 1, 2, 3, 4]
    assert (params.FPS, params.CalibrationDirName) == (25, "factory")
    assert network.NetworkID == ("default" if with_network else "")


def test_refused_init_leaves_the_callers_objects_as_the_sdk_left_them():
    info, params = hw(), chosen_params()
    sim.fail("CZelSensorExt::Init", 0x05000190)
    expect_error(lambda: S("sim").Init(info, params), "err", 0x05000190)
    assert len(info.Channels) == 0
    assert (params.FPS, params.CalibrationDirName) == (15, "mine")


# --- Start with channel sizes -------------------------------------------------------------------

@pytest.mark.parametrize(
    "before, reported, after",
    [
        # The SDK's default report: channel 1 and channel 3 only.
        ({2: (7, 8), 3: (9, 9)}, None, {1: (1280, 800), 2: (7, 8), 3: (640, 480)}),
        ({}, None, {1: (1280, 800), 3: (640, 480)}),
        ({2: (7, 8)}, [], {2: (7, 8)}),
        # The 32-bit values pass unchanged.
        ({}, [5, 4294967295, 0], {5: (4294967295, 0)}),
    ],
)
def test_start_merges_the_reported_sizes_into_the_callers_map(before, reported, after):
    if reported is not None:
        sim.set_value("CZelSensorExt::Start.sizes", [float(v) for v in reported])
    sensor = S("sim")
    info = hw()
    sensor.Init(info)
    channel_sizes = point_map(before)
    kept = {key: channel_sizes[key] for key in channel_sizes}
    sensor.Start(channel_sizes, info)
    assert sizes_of(channel_sizes) == after
    # Entries are replaced where they stand: earlier views of them show the new sizes.
    assert {key: (p.x, p.y) for key, p in kept.items()} == {key: after[key] for key in kept}


@pytest.mark.parametrize("refusal", ["scripted", "not initialised"])
def test_refused_start_leaves_the_callers_map_unchanged(refusal):
    sensor = S("sim")
    if refusal == "scripted":
        sensor.Init()
        sim.fail("CZelSensorExt::Start", 0x05000192)
    channel_sizes = point_map({2: (7, 8), 3: (9, 9)})
    with pytest.raises(RuntimeError):
        sensor.Start(channel_sizes, hw())
    assert sizes_of(channel_sizes) == {2: (7, 8), 3: (9, 9)}


def test_start_with_an_empty_description_passes_no_channel_controls():
    sensor = S("sim")
    sensor.Init()
    sim.clear_journal()
    sensor.Start(zel.MapUintPoint(), hw())
    assert sdk_calls() == [("CZelSensorExt::Start", ["(sizes,controls)"])]


@pytest.mark.parametrize("sizes", [{}, {1: zel.Point2D(1, 2)}, None, [zel.Point2D()]])
def test_start_takes_only_a_map_uint_point(sizes):
    sensor = S("sim")
    sensor.Init()
    with pytest.raises(TypeError):
        sensor.Start(sizes, hw())
    assert sensor.State == S.Initialized


# --- stream factories ---------------------------------------------------------------------------

FACTORIES = [
    # (call, SDK operation, its arguments, Python class returned)
    (lambda s: s.CreateDepthStream(), "CreateDepthStream", ["channel", "4294967295"], "DepthS"),
    (lambda s: s.CreateDepthStream(3), "CreateDepthStream", ["channel", "3"], "DepthS"),
    (lambda s: s.CreateDepthStream(iChannelID=3), "CreateDepthStream", ["channel", "3"], "DepthS"),
    (lambda s: s.CreateDepthStream(ANY), "CreateDepthStream", ["channel", "4294967295"], "DepthS"),
    (lambda s: s.CreateImageStream(), "CreateImageStream", ["channel", "4294967295"], "ImageS"),
    (lambda s: s.CreateImageStream(2), "CreateImageStream", ["channel", "2"], "ImageS"),
    (lambda s: s.CreateImageStream("camera"), "CreateImageStream", ["name", "camera"], "ImageS"),
    (lambda s: s.CreateStereoStream(), "CreateStereoStream", ["channel", "4294967295"], "StereoS"),
    (lambda s: s.CreateStereoStream(iChannelID=1), "CreateStereoStream", ["channel", "1"], "StereoS"),
    (lambda s: s.CreateImuStream(), "CreateImuStream", ["channel", "4294967295"], "ImuS"),
    (lambda s: s.CreateSlamStream(7), "CreateSlamStream", ["channel", "7"], "SlamS"),
    (lambda s: s.CreateSlamStream(), "CreateSlamStream", ["channel", "4294967295"], "SlamS"),
    (lambda s: s.CreatePointCloudStream(), "CreatePointCloudStream", ["channel", "4294967295"], "PointCloudS"),
    (lambda s: s.CreateFeaturesTrackingStream(), "CreateFeaturesTrackingStream", ["name", ""], "FeaturesTrackingS"),
    (lambda s: s.CreateFeaturesTrackingStream(iStreamerName="ft"), "CreateFeaturesTrackingStream", ["name", "ft"],
     "FeaturesTrackingS"),
    (lambda s: s.CreateHistogramStream(4), "CreateHistogramStream", ["channel", "4"], "HistogramS"),
    (lambda s: s.CreateCnnStream(), "CreateCnnStream", ["name", ""], "CnnS"),
    (lambda s: s.CreateCnnStream("cnn"), "CreateCnnStream", ["name", "cnn"], "CnnS"),
    (lambda s: s.CreateInjectionStream(), "CreateInjectionStream", ["name", ""], "InjectionS"),
    (lambda s: s.CreateInjectionStream(iStreamerName="inj"), "CreateInjectionStream", ["name", "inj"], "InjectionS"),
    (lambda s: s.CreateCnnAppStream(), "CreateCnnAppStream", ["channel+name", "4294967295", ""], "CnnAppS"),
    (lambda s: s.CreateCnnAppStream(2), "CreateCnnAppStream", ["channel+name", "2", ""], "CnnAppS"),
    (lambda s: s.CreateCnnAppStream(2, "net"), "CreateCnnAppStream", ["channel+name", "2", "net"], "CnnAppS"),
    (lambda s: s.CreateCnnAppStream("net"), "CreateCnnAppStream", ["name", "net"], "CnnAppS"),
]


@pytest.mark.parametrize("create, op, args, cls", FACTORIES)
def test_factories_pass_defaults_names_and_select_forms(create, op, args, cls):
    sensor = S("sim")
    sim.clear_journal()
    stream = create(sensor)
    assert type(stream) is getattr(zel, cls)
    assert sdk_calls() == [("CZelSensorExt::" + op, args)]


@pytest.mark.parametrize(
    "create",
    [
        lambda s: s.CreateDepthStream(-1),
        lambda s: s.CreateDepthStream(2**32),
        lambda s: s.CreateDepthStream(iChannelID=-1),
        lambda s: s.CreateDepthStream("depth"),
        lambda s: s.CreateDepthStream(iStreamerName=""),
        lambda s: s.CreateImageStream(-1),
        lambda s: s.CreateHistogramStream(),
        lambda s: s.CreateHistogramStream(-3),
        lambda s: s.CreateCnnStream(3),
        lambda s: s.CreateInjectionStream(iChannelID=1),
        lambda s: s.CreateCnnAppStream(-1, "net"),
        lambda s: s.CreateCnnAppStream("net", 2),
    ],
)
def test_factory_arguments_that_do_not_convert_are_type_errors_and_keep_the_slot(create):
    sensor = S("sim")
    before = live("stream")
    sensor.CreateDepthStream()  # kept in the depth slot only
    sim.clear_journal()
    with pytest.raises(TypeError):
        create(sensor)
    assert sdk_calls() == []
    assert live("stream") == before + 1


KINDS = [
    (lambda s: s.CreateDepthStream(), "CreateDepthStream"),
    (lambda s: s.CreateImageStream("camera"), "CreateImageStream"),
    (lambda s: s.CreateStereoStream(), "CreateStereoStream"),
    (lambda s: s.CreateImuStream(), "CreateImuStream"),
    (lambda s: s.CreateSlamStream(), "CreateSlamStream"),
    (lambda s: s.CreateFeaturesTrackingStream(), "CreateFeaturesTrackingStream"),
    (lambda s: s.CreatePointCloudStream(), "CreatePointCloudStream"),
    (lambda s: s.CreateHistogramStream(0), "CreateHistogramStream"),
    (lambda s: s.CreateCnnStream(), "CreateCnnStream"),
    (lambda s: s.CreateInjectionStream(), "CreateInjectionStream"),
    (lambda s: s.CreateCnnAppStream(2, "net"), "CreateCnnAppStream"),
]


@pytest.mark.parametrize("create, op", KINDS, ids=[op for _, op in KINDS])
def test_empty_sdk_stream_gives_an_empty_stream_object_and_empties_the_slot(create, op):
    sensor = S("sim")
    before = live("stream")
    create(sensor)
    assert live("stream") == before + 1  # the slot keeps the first stream
    sim.empty("CZelSensorExt::" + op)
    stream = create(sensor)
    assert live("stream") == before  # the slot gave it up for the empty result
    expect_not_initialised(stream.Start, "Stream hasn't initilized")
    expect_not_initialised(lambda: stream.State, "Stream hasn't initilized")


def test_the_slot_keeps_the_last_stream_of_its_kind_for_the_sensors_life():
    before = live("stream")
    sensor = S("sim")
    first = sensor.CreateDepthStream()
    second = sensor.CreateDepthStream()
    del first, second
    assert live("stream") == before + 1
    sensor.CreateImageStream()
    assert live("stream") == before + 2
    del sensor
    assert live("stream") == before


def test_two_depth_streams_of_one_sensor_both_deliver_frames():
    sim.set_value("stream.fps", 200.0)
    sensor = S("sim")
    sensor.Init(hw())
    sensor.Start()
    first = sensor.CreateDepthStream()
    second = sensor.CreateDepthStream(0)
    first.Start()
    second.Start()
    try:
        for stream in (first, second, first, second):
            frame = stream.GetFrame()
            assert frame.Valid and frame.FrameIndex >= 1
            assert np.asarray(frame).shape == (480, 640)
    finally:
        first.Stop()
        second.Stop()


@pytest.mark.parametrize("factory", ["CreateDepthStream", "CreateImuStream"])
def test_factory_called_from_two_threads_returns_each_its_own_stream(factory):
    # Replacing the slot's stream lets go of the interpreter lock while the previous stream ends,
    # and the other thread puts its own stream into the slot meanwhile.
    sensor = S("sim")
    wrong = {}

    def create(channel):
        create_stream = getattr(sensor, factory)
        mismatches = 0
        for _ in range(3000):
            mismatches += create_stream(channel).ChannelID != str(channel)
        wrong[channel] = mismatches

    before = counts()
    threads = [threading.Thread(target=create, args=(channel,)) for channel in (1, 2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == {1: 0, 2: 0}
    # A joined thread may still be ending: later tests count the process's threads.
    assert settle(before) == before
