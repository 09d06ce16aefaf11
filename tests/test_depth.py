"""The depth stream's own operations: its initialisation, cropping, MIPI output, default
post-processing mode and the six filter-parameter properties."""
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error
from own_operations import own_operation_tests
from registration_order import MEMBERS, own_members
from stream_kinds import poll_stream

D = zel.DepthS
REFUSED = 0x05000123

# Python property -> (record class, a field, a value for it, the stand-in's name of the property).
FILTERS = {
    "BlobParams": (zel.BlobFilterParams, "blob_max_size", 1234, "BlobParams"),
    "StaticTemporalParams": (zel.StaticTemporalFilterParams, "filter_length", 9, "StaticTemporalParams"),
    "HoleFillParams": (zel.HoleFillFilterParams, "max_radius", 7, "HoleFillParams"),
    "OutlierRemoveParams": (zel.OutlierRemoveParams, "max_percent", 11, "OutlierRemoveParams"),
    "TemporalFilterParams": (zel.TemporalFilterParams, "stable_threshold", 13, "TemporalFilterParams"),
    "DisparityParams": (zel.DisparityParams, "max_distance", 5000, "DisparityParams"),
}


def read(prop):
    return lambda d: getattr(d, prop)


def write(prop):
    return lambda d: setattr(d, prop, FILTERS[prop][0]())


# Every own operation: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init", lambda d: d.Init(D.Raw, D.Blob, 7), "Init", ["1", "2", "7"]),
    ("SetCroppingROI", lambda d: d.SetCroppingROI(3, 4000000000), "SetCroppingROI", ["3", "4000000000"]),
    ("DefaultPostProcessingMode", lambda d: d.DefaultPostProcessingMode, "GetDefaultPostProcessingMode", []),
    ("StartMipi", lambda d: d.StartMipi(), "StartMipi", []),
    ("StopMipi", lambda d: d.StopMipi(), "StopMipi", []),
]
OWN += [(f"get-{p}", read(p), "Get" + FILTERS[p][3], []) for p in FILTERS]
OWN += [(f"set-{p}", write(p), "Set" + FILTERS[p][3], []) for p in FILTERS]


def depth():
    return zel.ZelSensor("").CreateDepthStream()


def test_members_in_registration_order():
    assert own_members(D) == MEMBERS["DepthS"]


globals().update(own_operation_tests("DepthS", OWN))


@pytest.mark.parametrize(
    "call",
    [lambda d: d.Init(), lambda d: d.Init(zel.ImageS.EOutputFormat(0), D.Blob, 1), lambda d: d.Init(D.Raw, D.Blob, -1),
     lambda d: setattr(d, "BlobParams", zel.TemporalFilterParams())],
    ids=["Init()", "image-format", "negative-number", "wrong-record"],
)
def test_wrong_arguments_are_type_errors(call):
    with pytest.raises(TypeError):
        call(depth())
    assert not sim.journal("CDepthStream::")


def test_default_post_processing_mode_is_a_plain_number():
    stream = depth()
    sim.set_value("CDepthStream::GetDefaultPostProcessingMode.mode", 34)
    mode = stream.DefaultPostProcessingMode
    assert type(mode) is int and mode == 34


@pytest.mark.parametrize("prop", FILTERS)
def test_filter_property_round_trip(prop):
    record_class, field, value, _ = FILTERS[prop]
    stream = depth()
    default = getattr(record_class(), field)
    first, second = getattr(stream, prop), getattr(stream, prop)
    assert type(first) is record_class and first is not second
    assert getattr(first, field) == default
    # A record read is the caller's own: changing it changes nothing else until it is assigned.
    setattr(first, field, value)
    assert getattr(second, field) == default and getattr(getattr(stream, prop), field) == default
    setattr(stream, prop, first)
    again = getattr(stream, prop)
    assert getattr(again, field) == value
    setattr(again, field, value + 1)
    assert getattr(getattr(stream, prop), field) == value and getattr(first, field) == value


@pytest.mark.parametrize("prop", FILTERS)
def test_refused_filter_write_changes_nothing(prop):
    record_class, field, value, name = FILTERS[prop]
    stream, record = depth(), record_class()
    setattr(record, field, value)
    sim.fail("CDepthStream::Set" + name, REFUSED, "filter refused")
    expect_error(lambda: setattr(stream, prop, record), "err", REFUSED, "filter refused")
    assert getattr(record, field) == value
    assert getattr(getattr(stream, prop), field) == getattr(record_class(), field)


def test_depth_frames_reach_python_by_polling_after_init():
    sim.set_value("frame.width", 8)
    sim.set_value("frame.height", 4)
    sim.set_value("stream.fps", 400)
    stream = depth()
    stream.Init(D.Depth, D.DefaultPP, 0)
    frame = poll_stream(stream)
    assert (frame.Width, frame.Height, frame.Format) == (8, 4, zel.EImageFormat.Depth)
