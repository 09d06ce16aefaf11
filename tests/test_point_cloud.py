"""The point-cloud stream's own operations (its three initialisations, rate, decimation and
disparity parameters) and the point-cloud frame: its properties and its arrays over the SDK
frame's own buffer."""
import functools
import gc

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from conftest import expect_error, expect_invalid_frame
from own_operations import own_operation_tests
from registration_order import MEMBERS, own_members
from stream_kinds import deliver, poll, poll_empty


P = zel.PointCloudS
FRAME_TEXT = "PointCloud Frame hasn't initilized"
REFUSED = 0x05000123
FLOAT, SHORT, RGB = (zel.EPointCloudFormat.FloatPoints, zel.EPointCloudFormat.ShortPoints,
                     zel.EPointCloudFormat.FloatPointsRGB)


def voxel(max_depth=4000, x=1, y=2, z=3):
    params = zel.VoxelFilterParams()
    params.MaxDepth, params.VoxelLeafSizeX, params.VoxelLeafSizeY, params.VoxelLeafSizeZ = max_depth, x, y, z
    return params


def set_attr(prop, value):
    return lambda s: setattr(s, prop, value)


# Every own operation that reaches the SDK: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init(type)", lambda s: s.Init(P.RGBRegistation), "Init", ["1", "4294967295"]),
    ("Init(type, number)", lambda s: s.Init(P.NoneRegistation, 0), "Init", ["0", "0"]),
    ("Init(type, largest)", lambda s: s.Init(P.RGBRegistation, 4294967295), "Init", ["1", "4294967295"]),
    ("Init(voxel)", lambda s: s.Init(voxel(4000, 1, 2, 3)), "Init(voxel)", ["4000", "1", "2", "3"]),
    ("set-PointCloudFPS", set_attr("PointCloudFPS", 4294967295), "SetPointCloudFPS", ["4294967295"]),
    ("get-DecimationFactor", lambda s: s.DecimationFactor, "GetDecimationFactor", []),
    ("set-DecimationFactor", set_attr("DecimationFactor", (2, 4000000000)), "SetDecimationFactor",
     ["2", "4000000000"]),
    ("get-DisparityParams", lambda s: s.DisparityParams, "GetDisparityParams", []),
    ("set-DisparityParams", set_attr("DisparityParams", zel.DisparityParams()), "SetDisparityParams", []),
]


def point_cloud(sensor=None):
    return (sensor or zel.ZelSensor("")).CreatePointCloudStream()


# One frame polled from a fresh point-cloud stream, after setting the stand-in's "pointcloud." values.
grab = functools.partial(poll, "PointCloudS", "pointcloud.")


# --- the stream -------------------------------------------------------------------------------------

def test_members_in_registration_order():
    assert own_members(P) == MEMBERS["PointCloudS"]
    assert (int(P.NoneRegistation), int(P.RGBRegistation)) == (0, 1)


globals().update(own_operation_tests("PointCloudS", OWN))


@pytest.mark.parametrize("init", [lambda s: s.Init(P.RGBRegistation, 5), lambda s: s.Init(voxel())],
                         ids=["registration", "voxel"])
def test_own_init_initialises_the_stream(init):
    stream = point_cloud()
    init(stream)
    assert stream.State == zel.EStreamState.Initialized


@pytest.mark.parametrize(
    "call",
    [lambda s: s.Init(), lambda s: s.Init(P.RGBRegistation, -1), lambda s: s.Init(P.RGBRegistation, 2**32),
     lambda s: s.Init(zel.DisparityParams()), lambda s: s.Init(1),
     set_attr("PointCloudFPS", -1), set_attr("PointCloudFPS", 2**32),
     set_attr("DecimationFactor", (1,)), set_attr("DecimationFactor", (1, -2)), set_attr("DecimationFactor", "ab"),
     set_attr("DisparityParams", zel.BlobFilterParams())],
    ids=["Init()", "negative-number", "wide-number", "wrong-record", "plain-int", "fps-negative", "fps-wide",
         "factor-short", "factor-negative", "factor-text", "disparity-wrong-record"],
)
def test_wrong_arguments_are_type_errors(call):
    stream = point_cloud()
    with pytest.raises(TypeError):
        call(stream)
    assert not sim.journal("CPointCloudStream::")
    assert stream.PointCloudFPS == 1


def test_voxel_record_is_passed_as_the_callers():
    params = voxel(0, 4294967295, 0, 7)
    point_cloud().Init(params)
    assert sim.journal("CPointCloudStream::Init(voxel)")[0][1] == ["0", "4294967295", "0", "7"]
    assert (params.MaxDepth, params.VoxelLeafSizeX, params.VoxelLeafSizeZ) == (0, 4294967295, 7)


@pytest.mark.parametrize("refused, kept", [(False, (2500, 5, 6, 3)), (True, (4000, 5, 6, 3))],
                         ids=["accepted", "refused"])
def test_voxel_record_written_while_the_device_works_gets_back_only_what_the_device_wrote(refused, kept):
    """The device works on a copy of the caller's record, without the interpreter lock: another
    thread may write the record meanwhile. Once the device has answered, what it wrote into its copy
    (the greatest depth it applies, on success) comes back; what the other thread wrote stays."""
    run_script(f"""
        import ZelSimControl as sim
        import ZelStreamsPyth as zel
        from interpreter_lock import runs_while_the_device_works

        sim.set_journaling(True)
        stream = zel.ZelSensor("").CreatePointCloudStream()
        params = zel.VoxelFilterParams()
        params.MaxDepth, params.VoxelLeafSizeX, params.VoxelLeafSizeY, params.VoxelLeafSizeZ = 4000, 1, 2, 3
        sim.set_value("CPointCloudStream::Init(voxel).MaxDepth", 2500)
        if {refused}:
            sim.fail("CPointCloudStream::Init(voxel)", {REFUSED}, "no filter")
        sim.set_value("CPointCloudStream::Init.delay_ms", -1)  # the device answers when the test lets it
        outcome = []

        def init():
            try:
                stream.Init(params)
                outcome.append("accepted")
            except RuntimeError as error:
                outcome.append(str(error))

        def meanwhile():
            params.VoxelLeafSizeX, params.VoxelLeafSizeY = 5, 6
            sim.set_value("CPointCloudStream::Init.delay_ms", 0)

        assert runs_while_the_device_works(init, lambda: sim.journal("CPointCloudStream::Init(voxel)"),
                                           meanwhile=meanwhile)
        assert sim.journal("CPointCloudStream::Init(voxel)") == [
            ("CPointCloudStream::Init(voxel)", ["4000", "1", "2", "3"])]
        if {refused}:
            assert "no filter" in outcome[0], outcome
        else:
            assert outcome == ["accepted"], outcome
        got = (params.MaxDepth, params.VoxelLeafSizeX, params.VoxelLeafSizeY, params.VoxelLeafSizeZ)
        assert got == {kept}, got
        print("ok")
    """, timeout=120)


def test_point_cloud_fps_lives_in_the_wrapper_object():
    sensor = zel.ZelSensor("")
    assert P().PointCloudFPS == 1
    stream = point_cloud(sensor)
    assert stream.PointCloudFPS == 1
    stream.PointCloudFPS = 30
    assert stream.PointCloudFPS == 30
    # A refused rate leaves the last accepted one.
    sim.fail("CPointCloudStream::SetPointCloudFPS", REFUSED, "bad rate")
    expect_error(lambda: setattr(stream, "PointCloudFPS", 60), "err", REFUSED, "bad rate")
    assert stream.PointCloudFPS == 30
    # Reading asks nothing of the SDK.
    assert [op for op, _ in sim.journal("CPointCloudStream::")] == ["CPointCloudStream::SetPointCloudFPS"] * 2
    # Another wrapper of the same SDK stream starts again at 1.
    again = point_cloud(sensor)
    again.PointCloudFPS = 15
    assert sim.journal("CPointCloudStream::SetPointCloudFPS")[-1][1] == ["15"]
    assert (stream.PointCloudFPS, point_cloud(sensor).PointCloudFPS) == (30, 1)


def test_stream_object_of_a_callback_starts_at_rate_1():
    stream = point_cloud()
    stream.PointCloudFPS = 25
    received = deliver(stream, lambda s, frame, error: s.PointCloudFPS)
    assert received == [1] and stream.PointCloudFPS == 25


def test_decimation_factor_is_the_pair_the_sdk_fills():
    stream = point_cloud()
    assert stream.DecimationFactor == (0, 0)
    stream.DecimationFactor = (3, 4294967295)
    factor = stream.DecimationFactor
    assert type(factor) is tuple and factor == (3, 4294967295)
    sim.fail("CPointCloudStream::SetDecimationFactor", REFUSED, "bad factor")
    expect_error(lambda: setattr(stream, "DecimationFactor", (5, 5)), "err", REFUSED, "bad factor")
    assert stream.DecimationFactor == (3, 4294967295)


def test_disparity_params_round_trip():
    stream = point_cloud()
    first = stream.DisparityParams
    default = zel.DisparityParams().max_distance
    assert type(first) is zel.DisparityParams and first.max_distance == default
    first.max_distance = 5000
    assert stream.DisparityParams.max_distance == default
    stream.DisparityParams = first
    assert stream.DisparityParams.max_distance == 5000


# --- the frame --------------------------------------------------------------------------------------

def test_frame_class_has_no_python_constructor():
    assert own_members(zel.PointCloudF) == MEMBERS["PointCloudF"]
    assert issubclass(zel.PointCloudF, zel.BaseF)
    with pytest.raises(TypeError):
        zel.PointCloudF()


OWN_PROPERTIES = ["FloatData", "ShortData", "NumOfPoints", "Format", "BufferSize", "BytesPerPoint",
                  "ExposureParams"]


def callback_empty_frame():
    sim.empty("CPointCloudStream::Callback", -1)
    frame, = deliver(point_cloud(), lambda s, frame, error: frame)
    return frame


@pytest.mark.parametrize("make", [functools.partial(poll_empty, "PointCloudS"), callback_empty_frame],
                         ids=["polled", "callback"])
def test_frame_without_frame_refuses_every_property_but_bytes_per_format(make):
    frame = make()
    assert type(frame) is zel.PointCloudF
    for prop in OWN_PROPERTIES:
        parts = expect_invalid_frame(lambda: getattr(frame, prop), FRAME_TEXT)
        assert parts["file"] == "src/PointCloudStreamPy.cpp"
    expect_invalid_frame(lambda: frame.FrameIndex, "Frame hasn't initilized")
    assert zel.PointCloudF.BytesPerFormat.fget(frame, SHORT) == 6


def test_frame_properties_follow_the_sdk_frame():
    frame = grab(points=25, format=1)
    assert (frame.NumOfPoints, frame.BytesPerPoint, frame.BufferSize) == (25, 6, 150)
    assert frame.Format == SHORT and isinstance(frame.Format, zel.EPointCloudFormat.EPointCloudFormat)
    assert frame.FrameIndex >= 1 and frame.Valid is True


def test_bytes_per_format_needs_a_format():
    frame = grab()
    with pytest.raises(TypeError):
        frame.BytesPerFormat
    fget = zel.PointCloudF.BytesPerFormat.fget
    assert [fget(frame, f) for f in (FLOAT, SHORT, RGB)] == [12, 6, 16]


# (id, settings, FloatData items, ShortData items): point count times bytes per point items,
# never more than the buffer (points * the format's size in bytes) holds.
LAYOUTS = [
    ("float-sized-in-bytes", dict(points=100), 300, 600),
    ("float-sized-in-values", dict(points=100, bytes_per_point=3), 300, 300),
    ("short", dict(points=50, format=1), 75, 150),
    ("rgb", dict(points=10, format=2), 40, 80),
    ("one-per-point", dict(points=7, format=1, bytes_per_point=1), 7, 7),
    ("no-points", dict(points=0), 0, 0),
    ("reports-more-than-held", dict(points=4, bytes_per_point=4000000000), 12, 24),
]


@pytest.mark.parametrize("settings, floats, shorts", [case[1:] for case in LAYOUTS], ids=[c[0] for c in LAYOUTS])
def test_array_layout(settings, floats, shorts):
    frame = grab(**settings)
    for prop, count, dtype, letter in (("FloatData", floats, np.float32, "f"), ("ShortData", shorts, np.int16, "h")):
        array = getattr(frame, prop)
        assert type(array) is np.ndarray and array.dtype == dtype and array.dtype.char == letter
        assert (array.ndim, array.shape, array.strides) == (1, (count,), (array.itemsize,))
        assert array.flags.writeable and not array.flags.owndata
        assert array.nbytes <= frame.BufferSize


@pytest.mark.parametrize("format, prop, dtype", [(0, "FloatData", np.float32), (2, "FloatData", np.float32),
                                                 (1, "ShortData", np.int16)])
def test_array_holds_the_frames_items(format, prop, dtype):
    frame = grab(points=20000, format=format)
    array = getattr(frame, prop)
    expected = (np.arange(array.size, dtype=np.int64) + frame.FrameIndex).astype(dtype)
    assert np.array_equal(array, expected)
    # 16-bit items wrap as signed numbers.
    if dtype is np.int16:
        assert array.min() < 0


def test_arrays_view_one_buffer_without_copying():
    frame = grab(points=10)
    floats, again, shorts = frame.FloatData, frame.FloatData, frame.ShortData
    assert floats is not again
    assert np.shares_memory(floats, again) and np.shares_memory(floats, shorts)
    floats[4] = -2.5
    assert again[4] == -2.5 and frame.FloatData[4] == -2.5
    assert shorts[8:10].tobytes() == np.float32(-2.5).tobytes()


def test_array_keeps_the_sdk_frame_alive():
    gc.collect()
    before = sim.live("frame")
    sim.set_value("stream.fps", 400)
    sensor = zel.ZelSensor("")
    stream = point_cloud(sensor)
    stream.Start()
    frame = stream.GetFrame()
    stream.Terminate()
    index = frame.FrameIndex
    tail = frame.FloatData[150:]
    shorts = frame.ShortData
    del frame, stream, sensor
    gc.collect()
    assert sim.live("frame") == before + 1
    assert np.array_equal(tail, np.arange(150, 300, dtype=np.float32) + index)
    tail[0] = 7.0
    assert shorts[300:302].tobytes() == np.float32(7.0).tobytes()
    del tail
    gc.collect()
    assert sim.live("frame") == before + 1
    del shorts
    gc.collect()
    assert sim.live("frame") == before


def test_arrays_taken_in_a_callback_stay_valid_after_it():
    gc.collect()
    before = sim.live("frame")
    stream = point_cloud()
    kept = deliver(stream, lambda s, frame, error: (frame.FrameIndex, frame.FloatData), 3)
    stream.Terminate()
    del stream
    gc.collect()
    assert sim.live("frame") == before + 3
    assert all(np.array_equal(array, np.arange(300, dtype=np.float32) + index) for index, array in kept)
    kept.clear()
    gc.collect()
    assert sim.live("frame") == before


def test_exposure_params_are_a_new_dict_each_time():
    sim.set_value("pointcloud.exposure", [3, 1500, 1.25, 4.0, 65535, 7, 0.5, 1.0])
    frame = grab()
    first, second = frame.ExposureParams, frame.ExposureParams
    assert type(first) is dict and first is not second
    assert sorted(first) == [3, 65535]
    assert all(type(v) is zel.ExposureParams for v in first.values())
    assert [(v.ExposureTime, v.DigitalGain, v.AnalogGain) for _, v in sorted(first.items())] == [
        (1500, 1.25, 4.0), (7, 0.5, 1.0)]
    first[3].ExposureTime = 1
    del first[65535]
    again = frame.ExposureParams
    assert sorted(again) == [3, 65535] and again[3].ExposureTime == 1500


def test_frame_without_exposure_params_gives_an_empty_dict():
    assert grab(exposure=[]).ExposureParams == {}
