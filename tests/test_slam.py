"""The SLAM stream's own operations, its frames, and walking its map."""
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_invalid_frame
from own_operations import own_operation_tests
from stream_kinds import deliver, poll, poll_empty, sensor

IDENTITY = [1.0 if i % 5 == 0 else 0.0 for i in range(16)]


def slam():
    return sensor().CreateSlamStream()


def params():
    return zel.SlamTransformationsParams()


# Every own operation: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init(params)", lambda s: s.Init(params()), "Init", ["1", "1", "false", "false"]),
    ("Init(params, flag)", lambda s: s.Init(params(), True), "Init", ["1", "1", "true", "false"]),
    ("Init(params, flags)", lambda s: s.Init(params(), True, True), "Init", ["1", "1", "true", "true"]),
    ("TransformationsParams", lambda s: s.TransformationsParams, "GetTransformationsParams", []),
    ("SetSlamPose", lambda s: s.SetSlamPose(zel.SetPose()), "SetSlamPose", ["3", "0", "0"]),
    ("LoadSlamMap", lambda s: s.LoadSlamMap("map.bin"), "LoadSlamMap", ["map.bin"]),
    ("SaveSlamMap", lambda s: s.SaveSlamMap("map.bin"), "SaveSlamMap", ["map.bin"]),
    ("SlamMap", lambda s: s.SlamMap, "GetSlamMap", []),
]
globals().update(own_operation_tests("SlamS", OWN))


@pytest.mark.parametrize("call, flags", [
    (lambda s, p: s.Init(p), ["false", "false"]),
    (lambda s, p: s.Init(p, False, False), ["false", "false"]),
    (lambda s, p: s.Init(p, True), ["true", "false"]),
    (lambda s, p: s.Init(p, False, True), ["false", "true"]),
])
def test_init_passes_the_record_and_its_flags(call, flags):
    p = params()
    p.CameraSystem = zel.SlamS.ECoordinateSystem(1)
    call(slam(), p)
    (op, args), = sim.journal("CSlamStream::Init")
    assert args == ["1", "1"] + flags


@pytest.mark.parametrize("refused", [False, True])
def test_init_lets_the_sdk_write_into_the_callers_record(refused):
    # The stand-in writes the scripted coordinate system into the record it is handed, also when
    # it then refuses: the caller's own object shows what was written.
    sim.set_value("CSlamStream::Init.camera_system", 3)
    if refused:
        sim.fail("CSlamStream::Init", 0x05000777, "no")
    p = params()
    stream = slam()
    if refused:
        expect_error(lambda: stream.Init(p), "err", 0x05000777, "no")
    else:
        stream.Init(p)
    assert p.CameraSystem == zel.SlamS.ECoordinateSystem.VirtualCameraBaselineCenter
    assert list(p.CameraToModule) == IDENTITY
    assert sim.journal("CSlamStream::Init") == [("CSlamStream::Init", ["1", "1", "false", "false"])]


def test_transformations_params_preset_to_the_defaults():
    got = slam().TransformationsParams
    assert type(got) is zel.SlamTransformationsParams
    assert got.CameraSystem == zel.SlamS.ECoordinateSystem.VirtualCameraLeftCamera
    for matrix in (got.CameraToModule, got.ModuleToBody, got.Body0ToWorld):
        assert list(matrix) == IDENTITY
    sim.set_value("CSlamStream::GetTransformationsParams.camera_system", 1)
    assert int(slam().TransformationsParams.CameraSystem) == 1


def test_pose_and_map_paths_are_passed_unchanged():
    stream = slam()
    pose = zel.SetPose()
    pose.PoseBodyToWorld = [float(i) for i in range(16)]
    stream.SetSlamPose(pose)
    stream.LoadSlamMap("in/ map.bin")
    stream.SaveSlamMap("out.bin")
    journal = sim.journal("CSlamStream::")
    assert journal == [
        ("CSlamStream::SetSlamPose", [str(int(pose.Mode)), "0", "15"]),
        ("CSlamStream::LoadSlamMap", ["in/ map.bin"]),
        ("CSlamStream::SaveSlamMap", ["out.bin"]),
    ]


def test_stream_made_from_python_takes_no_sdk_handle():
    with pytest.raises(TypeError):
        zel.SlamS(slam())


# --- frames -------------------------------------------------------------------------------------

def test_frame_reads_poses_states_and_trace():
    pose = [i * 1.5 - 3 for i in range(16)]
    sim.set_value("slam.pose", pose)
    sim.set_value("slam.state", 1 | 256)
    sim.set_value("slam.internal_state", 2)
    sim.set_value("slam.trace", [5, -128, 127])
    frame = poll("SlamS")
    assert type(frame) is zel.SlamF and isinstance(frame, zel.BaseF)
    assert frame.Pose4x4BodyToWorld == pytest.approx(pose) and len(frame.Pose4x4BodyToWorld) == 16
    assert frame.Pose4x4WorldToBody == pytest.approx([-v for v in pose])
    assert int(frame.State) == 257
    assert frame.InternalState == zel.SlamF.ESlamInternalState.Keyframe
    trace = frame.DebugTrace
    assert type(trace) is zel.VectorChar and list(trace) == [5, -128, 127]
    # Every read is a copy.
    trace.append(1)
    frame.Pose4x4BodyToWorld[0] = 99
    assert list(frame.DebugTrace) == [5, -128, 127] and frame.Pose4x4BodyToWorld[0] == pose[0]


def test_frame_class_has_no_constructor_without_arguments():
    with pytest.raises(TypeError):
        zel.SlamF()


def test_empty_frame_refuses_its_reads():
    frame = poll_empty("SlamS")
    for prop in ("Pose4x4BodyToWorld", "Pose4x4WorldToBody", "State", "InternalState", "DebugTrace"):
        parts = expect_invalid_frame(lambda: getattr(frame, prop), "Slam Frame hasn't initilized")
        assert parts["file"] == "src/SlamStreamPy.cpp"


def test_callback_receives_slam_frames():
    (kind, second, index), = deliver(
        slam(), lambda stream, frame, error: (type(stream), frame.Pose4x4BodyToWorld[1], frame.FrameIndex))
    assert kind is zel.SlamS and second == pytest.approx(index + 0.25)


# --- map ----------------------------------------------------------------------------------------

MAP_CALLS = [
    ("size", lambda m: m.size, 0),
    ("at", lambda m: m.at(2), None),
    ("contains", lambda m: m.contains(2), False),
    ("clear", lambda m: m.clear(), None),
    ("GoToBegin", lambda m: m.GoToBegin(), False),
    ("GoToEnd", lambda m: m.GoToEnd(), False),
    ("GoToNext", lambda m: m.GoToNext(), None),
    ("GoToPrev", lambda m: m.GoToPrev(), None),
    ("IsInEnd", lambda m: m.IsInEnd(), False),
    ("IsInBegin", lambda m: m.IsInBegin(), False),
    ("IsCreated", lambda m: m.IsCreated(), False),
    ("GetCurrent", lambda m: m.Current, None),
]


@pytest.mark.parametrize("op, call, neutral", MAP_CALLS)
def test_map_without_sdk_map_says_so_and_gives_a_neutral_result(op, call, neutral, capfd):
    result = call(zel.SlamMap())
    suffix = "()" if op == "at" else ""
    assert capfd.readouterr().out == f"CSlamMapPy::{op}{suffix} - Empty map\n"
    if op == "at":
        assert (result.X, result.Y, result.Z) == (0, 0, 0)
    elif op == "GetCurrent":
        assert result.first == 0 and (result.second.X, result.second.Y, result.second.Z) == (0, 0, 0)
    else:
        assert result == neutral
    assert not sim.journal("CSlamMap::")


@pytest.mark.parametrize("op, call, neutral", MAP_CALLS)
def test_map_operations_call_the_sdk_once(op, call, neutral):
    the_map = slam().SlamMap
    sim.clear_journal()
    call(the_map)
    assert [entry[0] for entry in sim.journal("CSlamMap::")] == ["CSlamMap::" + op]


def test_walking_the_map_with_its_cursor():
    sim.set_value("slam.map.points", 3)
    the_map = slam().SlamMap
    assert the_map.size == 3 and the_map.IsCreated()
    assert the_map.contains(2) and not the_map.contains(4)
    point = the_map.at(2)
    assert type(point) is zel.Point3DFloat and (point.X, point.Y, point.Z) == (2.0, 1.0, -2.0)
    seen = []
    assert the_map.GoToBegin() and the_map.IsInBegin()
    while not the_map.IsInEnd():
        entry = the_map.Current
        assert type(entry) is zel.SlamMapPair
        seen.append((entry.first, entry.second.X))
        the_map.GoToNext()
    assert seen == [(1, 1.0), (2, 2.0), (3, 3.0)]
    assert the_map.GoToEnd() and the_map.Current.first == 3
    the_map.GoToPrev()
    assert the_map.Current.first == 2


def test_map_objects_of_one_sdk_map_share_the_cursor_and_the_content():
    stream = slam()
    first, second = stream.SlamMap, stream.SlamMap
    first.GoToEnd()
    assert second.Current.first == 3
    second.clear()
    assert first.size == 0 and first.IsInEnd()


def test_map_outlives_its_stream():
    before = sim.live("slam map")
    stream = slam()
    the_map = stream.SlamMap
    del stream
    assert sim.live("slam map") == before + 1
    assert the_map.size == 3
    del the_map
    assert sim.live("slam map") == before


def test_map_lookup_of_a_missing_key_is_a_python_error():
    with pytest.raises(IndexError):
        slam().SlamMap.at(99)


def test_sdk_answering_without_a_map_gives_an_empty_map_object(capfd):
    sim.empty("CSlamStream::GetSlamMap")
    the_map = slam().SlamMap
    assert type(the_map) is zel.SlamMap
    assert the_map.size == 0
    assert "CSlamMapPy::size - Empty map" in capfd.readouterr().out


def test_map_pair_made_from_python_is_zero():
    pair = zel.SlamMapPair()
    assert pair.first == 0 and (pair.second.X, pair.second.Y, pair.second.Z) == (0, 0, 0)
    with pytest.raises(AttributeError):
        pair.first = 3
