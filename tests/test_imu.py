"""The IMU stream's own operations (temperature, per-sensor parameters) and the IMU frame: its
samples as the module's float points, its sub-index and temperature."""
import functools

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_invalid_frame
from own_operations import own_operation_tests
from registration_order import MEMBERS, own_members
from stream_kinds import poll, poll_empty

S, F = zel.ImuS, zel.ImuF
FRAME_TEXT = "Imu Frame hasn't initilized"
GENERAL = 0x05000001
REFUSED = 0x05000123
ACC, GYRO, MAG, NUM = F.Accelerometer, F.Gyroscope, F.Magnetometer, F.NumOfImuTypes


def imu(sensor=None):
    return (sensor or zel.ZelSensor("")).CreateImuStream()


# One frame polled from a fresh IMU stream, after setting the stand-in's "imu." values.
grab = functools.partial(poll, "ImuS", "imu.")


def params(entries):
    result = zel.MapImuTypePairFloatFloat()
    for key, value in entries.items():
        result[key] = value
    return result


def xyz(point):
    return (point.X, point.Y, point.Z)


def sample(index, type_):
    """The stand-in's default sample of a type in frame `index`."""
    v = index + 100 * int(type_)
    return (float(v), v + 0.5, float(-v))


# --- the stream -------------------------------------------------------------------------------------

def test_members_in_registration_order():
    assert own_members(S) == MEMBERS["ImuS"]
    assert own_members(F) == MEMBERS["ImuF"]
    assert issubclass(F, zel.BaseF)


# Every own operation: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Temperature", lambda s: s.Temperature, "GetTemperature", []),
    ("get-ImuParams", lambda s: s.ImuParams, "GetImuParams", []),
    ("set-ImuParams", lambda s: setattr(s, "ImuParams", zel.MapImuTypePairFloatFloat()), "SetImuParams", []),
]
globals().update(own_operation_tests("ImuS", OWN))


@pytest.mark.parametrize("value", [41.25, -12.5, 0.0])
def test_temperature_is_the_sdk_value(value):
    sim.set_value("CImuStream::GetTemperature.temperature", value)
    temperature = imu().Temperature
    assert type(temperature) is float and temperature == value


def test_imu_params_read_edit_and_write_back():
    stream = imu()
    first = stream.ImuParams
    assert type(first) is zel.MapImuTypePairFloatFloat and first is not stream.ImuParams
    assert dict(first) == {ACC: (1.0, 0.5), GYRO: (2.0, 0.25)}
    # The map read is the caller's own until it is assigned.
    first[MAG] = (3.5, -1.0)
    del first[ACC]
    assert dict(stream.ImuParams) == {ACC: (1.0, 0.5), GYRO: (2.0, 0.25)}
    stream.ImuParams = first
    assert sim.journal("CImuStream::SetImuParams") == [("CImuStream::SetImuParams", ["1:2,0.25", "2:3.5,-1"])]
    assert dict(stream.ImuParams) == {GYRO: (2.0, 0.25), MAG: (3.5, -1.0)}


def test_refused_imu_params_write_changes_nothing():
    stream = imu()
    sim.fail("CImuStream::SetImuParams", REFUSED, "params refused")
    expect_error(lambda: setattr(stream, "ImuParams", params({MAG: (1.0, 1.0)})), "err", REFUSED, "params refused")
    assert dict(stream.ImuParams) == {ACC: (1.0, 0.5), GYRO: (2.0, 0.25)}


@pytest.mark.parametrize("value", [{ACC: (1.0, 2.0)}, [(ACC, (1.0, 2.0))], zel.MapImuTypePoint3D(), None],
                         ids=["dict", "list", "other-container", "None"])
def test_imu_params_take_their_own_container_only(value):
    stream = imu()
    with pytest.raises(TypeError):
        stream.ImuParams = value
    assert not sim.journal("CImuStream::SetImuParams")


# --- the frame --------------------------------------------------------------------------------------

OWN_PROPERTIES = [
    ("SensorsData", lambda f: f.SensorsData),
    ("GetSensorData", lambda f: f.GetSensorData(ACC)),
    ("SubIndexFrame", lambda f: f.SubIndexFrame),
    ("Temperature", lambda f: f.Temperature),
]


@pytest.mark.parametrize("read", [case[1] for case in OWN_PROPERTIES], ids=[case[0] for case in OWN_PROPERTIES])
def test_frame_without_frame_refuses_its_own_members(read):
    for frame in (F(), poll_empty("ImuS")):
        parts = expect_invalid_frame(lambda: read(frame), FRAME_TEXT)
        assert parts["file"] == "src/ImuStreamPy.cpp"


def test_no_python_value_makes_a_frame_from_an_sdk_handle():
    with pytest.raises(TypeError):
        F(grab())


def test_frame_reads_the_sdk_frame():
    frame = grab()
    index = frame.FrameIndex
    assert index >= 1 and frame.Valid is True
    assert (frame.SubIndexFrame, frame.Temperature) == (2 * index, 20 + index / 4)
    data = frame.SensorsData
    assert type(data) is zel.MapImuTypePoint3D
    assert list(data) == [ACC, GYRO]
    assert all(type(point) is zel.Point3DFloat for point in data.values())
    assert {key: xyz(point) for key, point in data.items()} == {ACC: sample(index, ACC), GYRO: sample(index, GYRO)}
    got = frame.GetSensorData(GYRO)
    assert type(got) is zel.Point3DFloat and xyz(got) == sample(index, GYRO)


# (id, the types the frame holds, the types asked that it does not hold)
PRESENCE = [
    ("none", [], [ACC, GYRO, MAG, NUM]),
    ("magnetometer-only", [2], [ACC, GYRO, NUM]),
    ("all-three", [0, 1, 2], [NUM]),
]


@pytest.mark.parametrize("types, missing", [case[1:] for case in PRESENCE], ids=[c[0] for c in PRESENCE])
def test_sensors_present_and_missing(types, missing):
    frame = grab(types=types)
    data = frame.SensorsData
    assert [int(key) for key in data] == types
    for type_ in types:
        assert xyz(frame.GetSensorData(F.EImuType(type_))) == xyz(data[F.EImuType(type_)])
    for type_ in missing:
        parts = expect_error(lambda: frame.GetSensorData(type_), "eGeneralException", GENERAL, "Internal error")
        assert parts["file"] == "src/ImuStreamPy.cpp"


def test_missing_sample_text_is_the_sdks_text_for_the_code():
    frame = grab(types=[0])
    parts = expect_error(lambda: frame.GetSensorData(GYRO), "eGeneralException", GENERAL)
    assert parts["log"] == zel.ZelError(zel.EErrorCode.EErrorCode(GENERAL)).description


def test_samples_keep_the_sdk_floats():
    given = [1.1, -2.2e-7, 3.4e38]
    frame = grab(types=[0], Accelerometer=given)
    expected = tuple(float(np.float32(v)) for v in given)
    assert xyz(frame.SensorsData[ACC]) == expected and xyz(frame.GetSensorData(ACC)) == expected


def test_sensors_data_is_a_new_map_each_time():
    frame = grab()
    first = frame.SensorsData
    first[MAG] = zel.Point3DFloat(9, 9, 9)
    del first[ACC]
    again = frame.SensorsData
    assert first is not again and list(again) == [ACC, GYRO]
    assert xyz(again[ACC]) == sample(frame.FrameIndex, ACC)


@pytest.mark.parametrize("stored, expected", [(0xFFFFFFFF, 4294967295), (0x80000000, 2147483648), (0, 0)])
def test_sub_index_reads_unsigned(stored, expected):
    assert grab(sub_index=stored).SubIndexFrame == expected


def test_temperature_is_the_frames_float():
    temperature = grab(temperature=-40.125).Temperature
    assert type(temperature) is float and temperature == -40.125
