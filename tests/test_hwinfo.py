"""The hardware description: its views, its queries and the interleave setters.

The simulated device describes five channels (key: type, Id): 0 Depth 0, 1 Stereo 1,
2 GeneralCamera 5, 3 Tracking 3 and 4 Tracking 3.
"""
import gc

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel

IL = zel.EInterleaveMode
CT = zel.EChannelType


@pytest.fixture
def hw():
    """A description filled by a sensor's initialisation."""
    info = zel.HwInformation()
    zel.ZelSensor("sim").Init(info)
    return info


def interleave_modes(info):
    return {key: info.Channels[key].ControlParams.InterleaveMode for key in info.Channels}


def test_new_description_is_empty_and_setters_do_nothing():
    info = zel.HwInformation()
    assert [len(info.Channels), len(info.Sensors), len(info.Injectors)] == [0, 0, 0]
    info.SetChannelInterleave(0, IL.Interleave)
    info.SetChannelTypeInterleave(CT.Depth, IL.Interleave)
    assert len(info.Channels) == 0


def test_the_sdk_record_constructor_is_unreachable_from_python():
    with pytest.raises(TypeError):
        zel.HwInformation(zel.HwInformation())


@pytest.mark.parametrize(
    "setter, selector, changed",
    [
        # Matched on the record's Id: both entries that carry Id 3 change.
        ("SetChannelInterleave", 3, {3, 4}),
        # Id 5 stands under key 2.
        ("SetChannelInterleave", 5, {2}),
        # 2 is a key but no record's Id.
        ("SetChannelInterleave", 2, set()),
        ("SetChannelInterleave", 99, set()),
        ("SetChannelTypeInterleave", CT.Tracking, {3, 4}),
        ("SetChannelTypeInterleave", CT.Depth, {0}),
        ("SetChannelTypeInterleave", CT.FeaturesTracking, set()),
    ],
)
def test_interleave_setters_change_every_match_and_nothing_else(hw, setter, selector, changed):
    before = interleave_modes(hw)
    assert set(before.values()) == {IL.Default}
    getattr(hw, setter)(selector, IL.RightSensor)
    after = interleave_modes(hw)
    assert {key for key in after if after[key] == IL.RightSensor} == changed
    assert all(after[key] == before[key] for key in after if key not in changed)


def test_views_show_later_changes_and_queries_are_copies(hw):
    channels = hw.Channels
    element = channels[3]
    per_sensor = hw.GetChannelsPerSensor(3)
    hw.SetChannelInterleave(3, IL.LeftSensor)
    assert channels[3].ControlParams.InterleaveMode == IL.LeftSensor
    assert element.ControlParams.InterleaveMode == IL.LeftSensor
    assert per_sensor[3].ControlParams.InterleaveMode == IL.Default


def test_a_view_keeps_its_description_alive():
    info = zel.HwInformation()
    zel.ZelSensor("sim").Init(info)
    channels, sensors, injectors = info.Channels, info.Sensors, info.Injectors
    del info
    gc.collect()
    assert sorted(channels) == [0, 1, 2, 3, 4]
    assert sorted(sensors) == [0, 1, 2, 3]
    assert sorted(injectors) == ["StereoInjector", "TrackingInjector"]
    assert channels[2].Id == 5


def test_a_view_taken_before_init_shows_what_init_wrote():
    info = zel.HwInformation()
    channels = info.Channels
    zel.ZelSensor("sim").Init(info)
    assert [(key, channels[key].Type, channels[key].Id) for key in channels] == [
        (0, CT.Depth, 0), (1, CT.Stereo, 1), (2, CT.GeneralCamera, 5), (3, CT.Tracking, 3), (4, CT.Tracking, 3)]


@pytest.mark.parametrize(
    "query, argument, keys, view_type",
    [
        ("GetChannelsPerSensor", 3, [3, 4], zel.MapUintHwChannel),
        ("GetChannelsPerSensor", 7, [], zel.MapUintHwChannel),
        ("GetSensorsPerChannel", 0, [0, 1], zel.MapUintSensorParams),
        ("GetInjectorsPerChannel", 4, ["TrackingInjector"], zel.MapStringInjectorParams),
    ],
)
def test_queries_pass_their_argument_and_return_new_containers(hw, query, argument, keys, view_type):
    sim.clear_journal()
    result = getattr(hw, query)(argument)
    assert isinstance(result, view_type)
    assert sorted(result) == keys
    assert sim.journal("CHwInformation::") == [(f"CHwInformation::{query}", [str(argument)])]


@pytest.mark.parametrize(
    "call",
    [
        lambda h: h.SetChannelInterleave(-1, IL.Default),
        lambda h: h.SetChannelInterleave(2**32, IL.Default),
        lambda h: h.SetChannelInterleave(3, 1),
        lambda h: h.SetChannelTypeInterleave(3, IL.Default),
        lambda h: h.GetChannelsPerSensor(-1),
    ],
)
def test_arguments_out_of_range_or_of_another_type_are_type_errors(hw, call):
    with pytest.raises(TypeError):
        call(hw)


def test_start_passes_changed_interleave_modes_keyed_by_channel_key(hw):
    sensor = zel.ZelSensor("sim")
    sensor.Init()
    hw.SetChannelInterleave(3, IL.Interleave)
    sim.clear_journal()
    sensor.Start(zel.MapUintPoint(), hw)
    (op, args), = sim.journal("CZelSensorExt::Start")
    assert args == ["(sizes,controls)"] + [
        f"{key}:SensorRes=0,FPS=4294967295,InterleaveMode={3 if key in (3, 4) else 4}" for key in range(5)]
