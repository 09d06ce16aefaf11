"""The features-tracking stream's own operations, its frames with their key-point records read
once per frame, and the two key-point record classes."""
import gc

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_invalid_frame, expect_not_initialised
from own_operations import own_operation_tests
from registration_order import MEMBERS, own_members
from stream_kinds import deliver, poll, poll_empty

S = zel.FeaturesTrackingS
F = zel.FeaturesTrackingF
FRAME_TEXT = "FeaturesTracking Frame hasn't initilized"
PARSED_OP = "CFeaturesTrackingFrame::GetParsedData"
PROCESSED_OP = "CFeaturesTrackingFrame::GetProcessedData"

FRAME_PROPERTIES = MEMBERS["FeaturesTrackingF"]

# Every own operation of the stream: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init-Raw", lambda s: s.Init(S.Raw), "Init", ["0"]),
    ("Init-Processed", lambda s: s.Init(S.Processed), "Init", ["2"]),
    ("SetCroppingROI", lambda s: s.SetCroppingROI(4294967295, 7), "SetCroppingROI", ["4294967295", "7"]),
]


def stream():
    return zel.ZelSensor("").CreateFeaturesTrackingStream()


def grab(**settings):
    """One frame polled from a fresh stream, the stream stopped again; `settings` are "ft." values."""
    frame = poll("FeaturesTrackingS", "ft.", **settings)
    sim.clear_journal()
    return frame


def record_fields(point):
    return (point.Descriptor, point.X, point.Y, point.Angle, point.PatternSize, point.IsRightImage)


def expected_fields(index, k, count=4):
    """The stand-in's key point k of frame `index` (SimFeaturesTracking.h)."""
    return ([index * 1000 + k * 16 + w for w in range(16)], index + k, 2 * k + 1, 0.5 * k, 31 + k,
            k >= count - count // 2)


# --- the stream ------------------------------------------------------------------------------------

def test_classes_and_members_in_registration_order():
    assert own_members(S) == MEMBERS["FeaturesTrackingS"]
    assert own_members(F) == MEMBERS["FeaturesTrackingF"]
    assert F.__bases__ == (zel.BaseF,)
    assert zel.FeaturesTrackingProcessedData.__bases__ == (zel.FeaturesTrackingParsedData,)


globals().update(own_operation_tests("FeaturesTrackingS", OWN))


def test_init_without_arguments_is_the_template_form():
    expect_not_initialised(lambda: S().Init(), "Stream hasn't initilized")
    s = stream()
    s.Init()
    s.Init(S.Parsed)
    assert sim.journal("CFeaturesTrackingStream::Init") == [
        ("CFeaturesTrackingStream::Init", []), ("CFeaturesTrackingStream::Init", ["1"])]


@pytest.mark.parametrize(
    "call",
    [lambda s: s.Init(1), lambda s: s.Init(zel.ImageS.Raw), lambda s: s.Init(S.Raw, 0),
     lambda s: s.SetCroppingROI(-1, 0), lambda s: s.SetCroppingROI(0)],
    ids=["number", "image-format", "extra-argument", "negative-crop", "one-crop-number"],
)
def test_wrong_arguments_are_type_errors(call):
    with pytest.raises(TypeError):
        call(stream())
    assert not sim.journal("CFeaturesTrackingStream::")


# --- frames and records ------------------------------------------------------------------------------

@pytest.mark.parametrize("prop", FRAME_PROPERTIES)
def test_frame_without_sdk_frame_refuses_its_properties(prop):
    # A frame object made by Python, and one polled when the SDK succeeds without a frame.
    for frame in (F(), poll_empty("FeaturesTrackingS")):
        parts = expect_invalid_frame(lambda: getattr(frame, prop), FRAME_TEXT)
        assert parts["file"] == "src/FeaturesTrackingStreamPy.cpp"
        # Nothing is cached: the next read refuses again.
        expect_invalid_frame(lambda: getattr(frame, prop), FRAME_TEXT)


def test_no_python_value_makes_a_frame_or_record_from_an_sdk_value():
    frame = grab()
    point = frame.ProcessedData[0]
    for cls, value in ((F, frame), (zel.FeaturesTrackingParsedData, point),
                       (zel.FeaturesTrackingProcessedData, point), (zel.FeaturesTrackingParsedData, None)):
        with pytest.raises(TypeError):
            cls(value)
    for cls in (zel.FeaturesTrackingParsedData, zel.FeaturesTrackingProcessedData):
        with pytest.raises(TypeError):
            cls()


def test_frame_reads_the_sdk_frame():
    sim.set_value("frame.width", 320)
    sim.set_value("frame.height", 200)
    frame = grab()
    n = frame.FrameIndex
    assert n >= 1 and frame.Valid is True and frame.Timestamp == n * 1000
    assert (frame.ImageWidth, frame.ImageHeight) == (320, 200)
    assert frame.OutputType == S.Processed and isinstance(frame.OutputType, S.EOutputType)
    assert (frame.KeyPointNumber, frame.KeyPointNumberLeft, frame.KeyPointNumberRight) == (4, 2, 2)
    assert (frame.Descriptor, frame.DescriptorSize) == (n * 1000, 64)

    parsed, processed = frame.ParsedData, frame.ProcessedData
    assert type(parsed) is zel.VectorFeaturesTrackingParsedData
    assert type(processed) is zel.VectorFeaturesTrackingProcessedData
    assert [record_fields(p) for p in parsed] == [expected_fields(n, k) for k in range(4)]
    assert [record_fields(p) for p in processed] == [expected_fields(n, k) for k in range(4)]
    assert [(p.UniqId, p.Confidence) for p in processed] == [(n * 100 + k, 90 - k) for k in range(4)]
    point = processed[3]
    assert type(point) is zel.FeaturesTrackingProcessedData
    assert isinstance(point, zel.FeaturesTrackingParsedData)
    assert type(point.Descriptor) is list and type(point.X) is int and type(point.Angle) is float
    assert point.IsRightImage is True and parsed[0].IsRightImage is False


@pytest.mark.parametrize(
    "stored, expected",
    [(10.5, 11), (10.49, 10), (99.5, 100), (0.2, 0), (-0.7, 0), (-1.7, 4294967295), (-0.5, 0),
     (4294967295.0, 0), (8589935616.0, 1024), (float("nan"), 0), (float("inf"), 0), (float("-inf"), 0),
     (1e30, 0), (-1e30, 0)],
)
def test_coordinates_round_half_up_to_unsigned_32_bits(stored, expected):
    frame = grab(x=[stored, 1.0], y=[2.0, stored], count=2)
    for p in (frame.ParsedData, frame.ProcessedData):
        assert (p[0].X, p[1].Y) == (expected, expected)
        assert (p[1].X, p[0].Y) == (1, 2)


def test_record_lists_are_read_once_and_handed_out_as_copies():
    frame = grab()
    first = frame.ParsedData
    assert sim.journal("CFeaturesTrackingFrame::") == [(PARSED_OP, [])]
    expected = [record_fields(p) for p in first]
    first.append(frame.ParsedData[3])
    del first[1]
    assert len(first) == 4 and record_fields(first[3]) == expected[3]
    second = frame.ParsedData
    assert first is not second and len(second) == 4
    assert [record_fields(p) for p in second] == expected
    second.clear()
    assert [record_fields(p) for p in frame.ParsedData] == expected
    processed = frame.ProcessedData
    processed.pop()
    assert len(frame.ProcessedData) == 4
    # Each list was asked for once.
    assert sim.journal("CFeaturesTrackingFrame::") == [(PARSED_OP, []), (PROCESSED_OP, [])]


@pytest.mark.parametrize(
    "settings, parsed, processed",
    [({"output": 0}, 0, 0), ({"output": 1}, 4, 0), ({"output": 2}, 4, 4), ({"parsed": 0}, 0, 4),
     ({"output": 1, "processed": 1}, 4, 4), ({"count": 0}, 0, 0), ({"count": 1}, 1, 1)],
    ids=["raw", "parsed", "processed", "no-parsed", "both", "no-points", "one-point"],
)
def test_missing_records_give_empty_lists_and_are_asked_for_again(settings, parsed, processed):
    frame = grab(**settings)
    assert int(frame.OutputType) == settings.get("output", 2)
    for _ in range(2):
        assert (len(frame.ParsedData), len(frame.ProcessedData)) == (parsed, processed)
    asked = [op for op, _ in sim.journal("CFeaturesTrackingFrame::")]
    assert asked.count(PARSED_OP) == (1 if parsed else 2)
    assert asked.count(PROCESSED_OP) == (1 if processed else 2)


@pytest.mark.parametrize(
    "settings, descriptor, size",
    [({}, "first", 64), ({"descriptor": 0}, None, 0), ({"descriptor_size": 3}, "first", 3),
     ({"count": 0}, None, 0), ({"descriptor": 0, "descriptor_size": 16}, None, 16)],
    ids=["block", "no-block", "size-says-3", "no-points", "size-without-block"],
)
def test_descriptor_is_the_first_word_of_the_block_or_none(settings, descriptor, size):
    frame = grab(**settings)
    expected = frame.FrameIndex * 1000 if descriptor == "first" else None
    assert (frame.Descriptor, frame.DescriptorSize) == (expected, size)


def test_key_point_numbers_per_image_are_the_sdk_frame_answers():
    frame = grab(left=7, right=4294967295)
    assert (frame.KeyPointNumberLeft, frame.KeyPointNumberRight, frame.KeyPointNumber) == (7, 4294967295, 4)


def test_properties_are_read_only():
    frame = grab()
    for prop in FRAME_PROPERTIES:
        with pytest.raises(AttributeError):
            setattr(frame, prop, getattr(frame, prop))
    point = frame.ProcessedData[0]
    for prop in ("Descriptor", "X", "Y", "Angle", "PatternSize", "IsRightImage", "UniqId", "Confidence"):
        with pytest.raises(AttributeError):
            setattr(point, prop, getattr(point, prop))


def test_frame_and_records_outlive_their_stream():
    gc.collect()
    before = sim.live("frame")
    frame = grab()  # its stream object is gone
    gc.collect()
    n = frame.FrameIndex
    parsed = frame.ParsedData
    records = frame.ProcessedData
    point = records[2]
    del frame, records
    gc.collect()
    # The records are copies: they stay readable after the frame is gone, which releases the SDK frame.
    assert sim.live("frame") == before
    assert record_fields(point) == expected_fields(n, 2) and point.UniqId == n * 100 + 2
    assert [p.X for p in parsed] == [n + k for k in range(4)]


def test_callback_frames_carry_their_records():
    got = deliver(stream(), lambda s, frame, error: (type(s), frame.FrameIndex, [p.X for p in frame.ParsedData],
                                                     int(error.code)), 3)
    for cls, n, xs, code in got:
        assert (cls, xs, code) == (S, [n + k for k in range(4)], 0)
