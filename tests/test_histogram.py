"""The histogram kind: "HistogramF" frames with their "Histograms", and the "HistogramROI" record.
The stream's shared operations, polling and callbacks are covered with the other kinds
(test_streams.py, test_callbacks.py)."""
import functools
import gc

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_invalid_frame
from stream_kinds import histogram_content, histogram_regions, poll, poll_empty

HISTOGRAM_TEXT = "Histogram Frame hasn't initilized"


# One frame polled from a fresh histogram stream, after setting the stand-in's values.
grab = functools.partial(poll, "HistogramS")


@pytest.mark.parametrize("regions, bins", [(0, 4), (1, 0), (3, 5)])
def test_histograms_follow_the_sdk_frame_in_order(regions, bins):
    frame = grab(**{"histogram.regions": regions, "histogram.bins": bins})
    histograms = frame.Histograms
    assert type(histograms) is zel.VectorHistogramROI and len(histograms) == regions
    assert histogram_content(frame) == histogram_regions(frame.FrameIndex, regions, bins)
    for h in histograms:
        assert (type(h), type(h.ROI), type(h.Histogram)) == (zel.HistogramROI, zel.ROIParams, zel.VectorUint)


# scripted region [first X, first Y, second X, second Y, accumulator, bins...] -> what Python reads
REGION_CASES = [
    ([10, 20, 110, 220, 6, 1, 2, 3], ((10, 20), (110, 220), [1, 2, 3], 6)),
    ([65535, 65535, 0, 65535, 2 ** 32 - 1, 2 ** 32 - 1], ((65535, 65535), (0, 65535), [2 ** 32 - 1], 2 ** 32 - 1)),
    ([0, 0, 0, 0, 0], ((0, 0), (0, 0), [], 0)),
]


@pytest.mark.parametrize("scripted, expected", REGION_CASES, ids=["plain", "widest-values", "no-bins"])
def test_region_values_pass_unchanged(scripted, expected):
    frame = grab(**{"histogram.regions": 2, "histogram.region1": scripted})
    first, second = histogram_content(frame)
    assert second == expected
    assert first == histogram_regions(frame.FrameIndex)[0]


def test_each_read_gives_an_independent_copy_that_outlives_the_frame():
    frame = grab()
    first, second = frame.Histograms, frame.Histograms
    assert first is not second
    first[0].Histogram.append(99)
    first[0].ROI.ROITopLeft = zel.Point2D(7, 7)
    first.clear()
    assert histogram_content(frame) == histogram_regions(frame.FrameIndex)
    assert len(second) == 2 and list(second[0].Histogram) == histogram_regions(frame.FrameIndex)[0][2]
    element, index = second[1], frame.FrameIndex
    del frame, first, second
    gc.collect()
    assert sim.live("frame") == 0
    assert list(element.Histogram) == histogram_regions(index)[1][2]


def test_a_new_record_is_empty():
    h = zel.HistogramROI()
    assert (h.ROI.ROITopLeft.x, h.ROI.ROITopLeft.y, h.ROI.ROIBottomRight.x, h.ROI.ROIBottomRight.y) == (0, 0, 0, 0)
    assert len(h.Histogram) == 0 and h.Accumulator == 0


@pytest.mark.parametrize("attribute, value", [
    ("ROI", zel.ROIParams(1, 2, 3, 4)), ("Histogram", zel.VectorUint([1])), ("Accumulator", 5)])
def test_record_attributes_cannot_be_assigned(attribute, value):
    with pytest.raises(AttributeError):
        setattr(zel.HistogramROI(), attribute, value)


def test_region_and_bins_are_views_of_the_record_that_keep_it_alive():
    h = zel.HistogramROI()
    roi, bins = h.ROI, h.Histogram
    roi.ROIBottomRight = zel.Point2D(5, 6)
    bins.extend([1, 2])
    assert (h.ROI.ROIBottomRight.x, h.ROI.ROIBottomRight.y) == (5, 6) and list(h.Histogram) == [1, 2]
    del h
    gc.collect()
    bins.append(3)
    assert list(bins) == [1, 2, 3] and roi.ROIBottomRight.x == 5


def test_a_viewed_element_is_not_moved_or_freed_under_its_view():
    histograms = grab().Histograms
    element = histograms[0]
    with pytest.raises(BufferError, match="VectorHistogramROI"):
        histograms.clear()
    assert len(histograms) == 2 and element.Accumulator == histograms[0].Accumulator
    del element
    histograms.clear()
    assert len(histograms) == 0


def test_frame_without_frame_refuses_its_histograms():
    frame = poll_empty("HistogramS")
    parts = expect_invalid_frame(lambda: frame.Histograms, HISTOGRAM_TEXT)
    assert parts["file"] == "src/HistogramStreamPy.cpp"
    expect_invalid_frame(lambda: frame.Valid, "Frame hasn't initilized")


def test_python_cannot_make_a_histogram_frame():
    for args in ((), (grab(),)):
        with pytest.raises(TypeError):
            zel.HistogramF(*args)
    assert isinstance(grab(), zel.BaseF)
