"""The stereo stream's own operations, its frames with their left and right halves, saving a pair,
and its callback."""
import time

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from conftest import expect_error, expect_invalid_frame, expect_not_initialised
from own_operations import own_operation_tests
from stream_kinds import check_tiff_layout, deliver, pattern, pixel_values, poll, read_tiff, sensor

SDK_NOT_INITIALISED = "Service should be initialized for requested operation"
STEREO_TEXT = "Stereo Frame hasn't initilized"
RIGHT_SEED = 1000000
WAIT = 10.0
CHILD_TIMEOUT = 120  # seconds; a case takes about one when nothing is wrong


@pytest.fixture
def small_frames():
    sim.set_value("frame.width", 6)
    sim.set_value("frame.height", 3)


def polled(halves="both"):
    return poll("StereoS", **{"stereo.halves": halves})


# Every own operation: (id, call, the stand-in's operation, its journal arguments). Without an SDK
# stream they report the SDK's own text; the SDK's refusals are raised under the name "res".
OWN = [
    ("Init", lambda s: s.Init(zel.StereoS.EOutputFormat.BGRA), "Init", ["2"]),
    ("Start-true", lambda s: s.Start(True), "Start(flag)", ["true"]),
    ("Start-false", lambda s: s.Start(False), "Start(flag)", ["false"]),
    ("SetCroppingROI", lambda s: s.SetCroppingROI(7, 4294967295), "SetCroppingROI", ["7", "4294967295"]),
]
globals().update(own_operation_tests("StereoS", OWN, error="res"))


def test_shared_overloads_keep_their_own_text():
    expect_not_initialised(lambda: zel.StereoS().Init(), "Stream hasn't initilized")
    expect_not_initialised(lambda: zel.StereoS().Start(), "Stream hasn't initilized")


def test_start_without_flag_is_the_shared_start():
    stream = sensor().CreateStereoStream()
    stream.Start()
    assert sim.journal("CStereoImageStream::Start") == [("CStereoImageStream::Start", [""])]
    assert not sim.journal("CStereoImageStream::Start(flag)")
    stream.Stop()


def test_frame_halves_show_the_left_and_right_images(small_frames):
    sim.set_value("frame.Timestamp", 123456)
    frame = polled()
    assert type(frame) is zel.StereoF and isinstance(frame, zel.BaseF)
    assert frame.Timestamp == 123456 and frame.FrameIndex >= 1
    left, right = frame.LeftFrame, frame.RightFrame
    assert type(left) is zel.StereoImageF and type(right) is zel.StereoImageF
    n = frame.FrameIndex
    assert np.array_equal(pixel_values(left), pattern(n, 6, 3, 1))
    assert np.array_equal(pixel_values(right), pattern(n + RIGHT_SEED, 6, 3, 1))
    # Each read is a new object over the same image.
    again = frame.LeftFrame
    assert again is not left
    assert np.asarray(again).ctypes.data == np.asarray(left).ctypes.data


@pytest.mark.parametrize("half, seed", [("LeftFrame", 0), ("RightFrame", RIGHT_SEED)])
def test_a_half_keeps_the_whole_stereo_frame_alive(half, seed):
    run_script(f"""
        import gc
        import numpy as np
        import ZelSimControl as sim
        from stream_kinds import pattern, pixel_values, poll

        frame = poll("StereoS", "frame.", width=6, height=3)
        gc.collect()
        held = sim.live("frame")
        n = frame.FrameIndex
        half = frame.{half}
        del frame
        gc.collect()
        assert sim.live("frame") == held, "the stereo frame went while its half lives"
        assert np.array_equal(pixel_values(half), pattern(n + {seed}, 6, 3, 1))
        del half
        gc.collect()
        assert sim.live("frame") == held - 1, "the stereo frame outlived its last half"
        print("ok")
    """, CHILD_TIMEOUT)


@pytest.mark.parametrize("halves, missing", [("left", "RightFrame"), ("right", "LeftFrame")])
def test_a_missing_half_gives_a_half_without_image(halves, missing):
    half = getattr(polled(halves), missing)
    expect_invalid_frame(lambda: half.Width, "Image Frame hasn't initilized")
    expect_invalid_frame(lambda: half.FrameIndex, "Frame hasn't initilized")


def test_frame_object_without_frame_refuses_its_reads():
    frame = zel.StereoF()
    for prop in ("LeftFrame", "RightFrame"):
        parts = expect_invalid_frame(lambda: getattr(frame, prop), STEREO_TEXT)
        assert parts["file"] == "src/StereoStreamPy.cpp"
    expect_invalid_frame(lambda: frame.Timestamp, "Frame hasn't initilized")


def test_no_python_value_makes_a_stereo_frame_from_an_sdk_handle():
    with pytest.raises(TypeError):
        zel.StereoF(polled())


# --- saving a pair ------------------------------------------------------------------------------

# pixel format, its bytes per pixel
PAIR_FORMATS = {"Y": 1, "Depth": 2, "RGB": 3, "BGRA": 4}


@pytest.mark.parametrize("name", PAIR_FORMATS)
def test_save_writes_the_halves_side_by_side(small_frames, tmp_path, name):
    bytes_per_pixel = PAIR_FORMATS[name]
    sim.set_value("frame.format", int(getattr(zel.EImageFormat, name)))
    frame = polled()
    n = frame.FrameIndex
    path = tmp_path / "pair.tiff"
    assert frame.Save(str(path)) is None
    saved, _ = read_tiff(path)
    check_tiff_layout(saved, 12, 3, bytes_per_pixel)
    values = pixel_values(saved)
    assert np.array_equal(values[:, :6], pattern(n, 6, 3, bytes_per_pixel))
    assert np.array_equal(values[:, 6:], pattern(n + RIGHT_SEED, 6, 3, bytes_per_pixel))


def test_save_of_a_single_half_writes_that_half(small_frames, tmp_path):
    frame = polled("right")
    path = tmp_path / "right.tiff"
    frame.Save(str(path))
    saved, _ = read_tiff(path)
    check_tiff_layout(saved, 6, 3, 1)
    assert np.array_equal(saved, np.asarray(frame.RightFrame))
    assert np.array_equal(saved, pattern(frame.FrameIndex + RIGHT_SEED, 6, 3, 1))


@pytest.mark.parametrize("make, where, reason", [
    (zel.StereoF, "pair.tiff", STEREO_TEXT),
    (lambda: polled("none"), "pair.tiff", "the stereo frame holds no image"),
    (polled, "missing-folder/pair.tiff", "Failed in CTiffFile::Write()"),
    (polled, "pair.tiff\0.png", "embedded null byte in the file name"),
])
def test_save_that_cannot_write_says_why_and_raises_nothing(make, where, reason, tmp_path, capfd, small_frames):
    path = tmp_path / where
    assert make().Save(str(path)) is None
    assert f"CStereoFramePy::Save {reason}" in capfd.readouterr().out.splitlines()
    assert not (tmp_path / where.split("\0")[0]).exists()


# --- callback -----------------------------------------------------------------------------------

@pytest.fixture
def stereo_holder_cleared():
    yield
    sim.reset()
    sensor().CreateStereoStream().Register(None)


def test_callable_receives_stereo_frames(small_frames, stereo_holder_cleared):
    (kind, left, index, code), = deliver(
        sensor().CreateStereoStream(),
        lambda stream, frame, error: (type(stream), np.array(frame.LeftFrame), frame.FrameIndex, int(error.code)))
    assert (kind, code) == (zel.StereoS, 0)
    assert np.array_equal(left, pattern(index, 6, 3, 1))


def test_register_without_stream_carries_the_sdk_text(stereo_holder_cleared):
    parts = expect_not_initialised(lambda: zel.StereoS().Register(print), SDK_NOT_INITIALISED)
    assert parts["file"] == "src/StereoStreamPy.cpp"


def test_refused_unregistering_raises_and_still_clears_the_callable(stereo_holder_cleared, capfd):
    sim.set_value("stream.fps", 400)
    calls = []
    stream = sensor().CreateStereoStream()
    stream.Register(lambda *args: calls.append(args))
    sim.fail("CStereoImageStream::Register", 0x05000123, "cannot unregister")
    expect_error(lambda: stream.Register(None), "err", 0x05000123, "cannot unregister")
    stream.Start()
    seen = ""
    deadline = time.monotonic() + WAIT
    while "CStereoStreamPy::CallBack empty callback" not in seen.splitlines():
        assert time.monotonic() < deadline
        time.sleep(0.01)
        seen += capfd.readouterr().out
    stream.Stop()
    assert not calls
