"""The image stream's own operations: its initialisation with an output format, its start with a
flag and cropping, beside the template forms of "Init" and "Start"."""
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_not_initialised
from own_operations import own_operation_tests
from registration_order import MEMBERS, own_members

I = zel.ImageS
TEXT = "Image Stream hasn't initilized"
STREAM_TEXT = "Stream hasn't initilized"

# Every own operation: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init", lambda s: s.Init(I.BGRA, I.GammaCorrect, 4294967295), "Init", ["2", "4", "4294967295"]),
    ("Start-true", lambda s: s.Start(True), "Start(flag)", ["true"]),
    ("Start-false", lambda s: s.Start(False), "Start(flag)", ["false"]),
    ("SetCroppingROI", lambda s: s.SetCroppingROI(4000000000, 0), "SetCroppingROI", ["4000000000", "0"]),
]


def image():
    return zel.ZelSensor("").CreateImageStream()


def test_members_in_registration_order():
    assert own_members(I) == MEMBERS["ImageS"]


globals().update(own_operation_tests("ImageS", OWN))


@pytest.mark.parametrize(
    "template, own",
    [(lambda s: s.Init(), lambda s: s.Init(I.Raw, I.NoneProcessing, 0)),
     (lambda s: s.Start(), lambda s: s.Start(True))],
    ids=["Init", "Start"],
)
def test_argument_count_chooses_between_template_and_own_form(template, own):
    # Without an SDK stream each form names itself by its text.
    parts = expect_not_initialised(lambda: template(I()), STREAM_TEXT)
    assert parts["file"] == "src/StreamPy.h"
    expect_not_initialised(lambda: own(I()), TEXT)


def test_start_forms_are_different_sdk_operations():
    stream = image()
    stream.Start()
    stream.Stop()
    stream.Start(False)
    assert stream.State == zel.EStreamState.Started
    stream.Stop()
    assert sim.journal("CImageStream::Start") == [("CImageStream::Start", [""]), ("CImageStream::Start(flag)", ["false"])]


@pytest.mark.parametrize(
    "call",
    [lambda s: s.Init(zel.DepthS.Raw, I.NoneProcessing, 1), lambda s: s.Init(I.Raw, zel.DepthS.Blob, 1),
     lambda s: s.Init(I.Raw, I.NoneProcessing, -1), lambda s: s.Init(I.Raw, I.NoneProcessing),
     lambda s: s.Start("yes"), lambda s: s.SetCroppingROI(1, 2**32)],
    ids=["depth-format", "depth-post-processing", "negative-number", "two-arguments", "text-flag",
         "crop-too-large"],
)
def test_wrong_arguments_are_type_errors(call):
    with pytest.raises(TypeError):
        call(image())
    assert not sim.journal("CImageStream::")


def test_image_frames_follow_the_own_start():
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
    sim.set_value("stream.fps", 400)
    stream = image()
    stream.Init(I.Raw, I.NoneProcessing, 0)
    stream.Start(True)
    frame = stream.GetFrame()
    stream.Stop()
    assert type(frame) is zel.ImageF
    assert (frame.Width, frame.Height, frame.Format) == (8, 4, zel.EImageFormat.Y)
