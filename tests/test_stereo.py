"""The stereo stream's own operations, its frames with their left and right halves, saving a pair,
and its callback."""
import gc
import threading
import time

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import INVALID_FRAME, NOT_INITIALISED, expect_error, expect_not_initialised
from stream_kinds import pattern, pixel_values, sensor

SDK_NOT_INITIALISED = "Service should be initialized for requested operation"
STEREO_TEXT = "Stereo Frame hasn't initilized"
RIGHT_SEED = 1000000
WAIT = 10.0


@pytest.fixture
def small_frames():
    sim.set_value("frame.width", 6)
    sim.set_value("frame.height", 3)


def polled(halves="both"):
    sim.set_value("stereo.halves", halves)
    stream = sensor().CreateStereoStream()
    stream.Start()
    frame = stream.GetFrame()
    stream.Stop()
    return frame


OWN_CALLS = [
    (lambda s: s.Init(zel.StereoS.EOutputFormat.BGRA), "Init", ["2"]),
    (lambda s: s.Start(True), "Start(flag)", ["true"]),
    (lambda s: s.Start(False), "Start(flag)", ["false"]),
    (lambda s: s.SetCroppingROI(7, 4294967295), "SetCroppingROI", ["7", "4294967295"]),
]


@pytest.mark.parametrize("call, op, args", OWN_CALLS)
def test_own_operations_pass_their_arguments(call, op, args):
    stream = sensor().CreateStereoStream()
    assert call(stream) is None
    assert sim.journal("CStereoImageStream::" + op) == [("CStereoImageStream::" + op, args)]


@pytest.mark.parametrize("call, op, args", OWN_CALLS)
def test_own_operations_refused_raise_under_res(call, op, args):
    stream = sensor().CreateStereoStream()
    sim.fail("CStereoImageStream::" + op, 0x05000321, "stereo says no")
    parts = expect_error(lambda: call(stream), "res", 0x05000321, "stereo says no")
    assert parts["file"].endswith("StereoStreamPy.cpp")


@pytest.mark.parametrize("call, op, args", OWN_CALLS)
def test_own_operations_without_stream_carry_the_sdk_text(call, op, args):
    parts = expect_not_initialised(lambda: call(zel.StereoS()), SDK_NOT_INITIALISED)
    assert parts["file"].endswith("StereoStreamPy.cpp")
    assert not sim.journal()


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


def test_a_half_keeps_the_whole_stereo_frame_alive(small_frames):
    frame = polled()
    n = frame.FrameIndex
    right = frame.RightFrame
    del frame
    gc.collect()
    assert sim.live("frame") == 1
    assert np.array_equal(pixel_values(right), pattern(n + RIGHT_SEED, 6, 3, 1))
    del right
    gc.collect()
    assert sim.live("frame") == 0


@pytest.mark.parametrize("halves, missing", [("left", "RightFrame"), ("right", "LeftFrame")])
def test_a_missing_half_gives_a_half_without_image(halves, missing):
    half = getattr(polled(halves), missing)
    expect_error(lambda: half.Width, "eInvalidFrameFromService", INVALID_FRAME, "Image Frame hasn't initilized")
    expect_error(lambda: half.FrameIndex, "eInvalidFrameFromService", INVALID_FRAME, "Frame hasn't initilized")


def test_frame_object_without_frame_refuses_its_reads():
    frame = zel.StereoF()
    for prop in ("LeftFrame", "RightFrame"):
        parts = expect_error(lambda: getattr(frame, prop), "eInvalidFrameFromService", INVALID_FRAME, STEREO_TEXT)
        assert parts["file"].endswith("StereoStreamPy.cpp")
    expect_error(lambda: frame.Timestamp, "eInvalidFrameFromService", INVALID_FRAME, "Frame hasn't initilized")


def test_no_python_value_makes_a_stereo_frame_from_an_sdk_handle():
    with pytest.raises(TypeError):
        zel.StereoF(polled())


# --- saving a pair ------------------------------------------------------------------------------

def test_save_writes_the_halves_side_by_side(small_frames, tmp_path):
    frame = polled()
    path = tmp_path / "pair.tiff"
    assert frame.Save(str(path)) is None
    width, height, bpp, _, data = sim.tiff_read(str(path))
    assert (width, height, bpp) == (12, 3, 1)
    saved = np.frombuffer(data, dtype=np.uint8).reshape(3, 12)
    assert np.array_equal(saved[:, :6], np.asarray(frame.LeftFrame))
    assert np.array_equal(saved[:, 6:], np.asarray(frame.RightFrame))


def test_save_of_a_single_half_writes_that_half(small_frames, tmp_path):
    frame = polled("right")
    path = tmp_path / "right.tiff"
    frame.Save(str(path))
    width, height, _, _, data = sim.tiff_read(str(path))
    assert (width, height) == (6, 3)
    assert data == bytes(np.asarray(frame.RightFrame))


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
    sim.set_value("stream.fps", 400)
    received, done = [], threading.Event()

    def take(stream, frame, error):
        received.append((type(stream), np.array(frame.LeftFrame), frame.FrameIndex, int(error.code)))
        done.set()

    stream = sensor().CreateStereoStream()
    stream.Register(take)
    stream.Start()
    assert done.wait(WAIT)
    stream.Stop()
    kind, left, index, code = received[0]
    assert (kind, code) == (zel.StereoS, 0)
    assert np.array_equal(left, pattern(index, 6, 3, 1))


def test_register_without_stream_carries_the_sdk_text(stereo_holder_cleared):
    parts = expect_not_initialised(lambda: zel.StereoS().Register(print), SDK_NOT_INITIALISED)
    assert parts["file"].endswith("StereoStreamPy.cpp")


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
