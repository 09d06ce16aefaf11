"""Frames: the metadata every frame has, image frames and their zero-copy pixel buffer, and the
image frame's save to TIFF."""
import functools
import gc
import os

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from conftest import expect_error, expect_invalid_frame
from stream_kinds import FORMATS, check_tiff_layout, pattern, pixel_values, poll, poll_stream, read_tiff, sensor

FRAME_TEXT = "Frame hasn't initilized"
IMAGE_TEXT = "Image Frame hasn't initilized"

# Metadata property -> width in bits (0: bool).
METADATA = {
    "Timestamp": 64, "FrameIndex": 32, "ChunkIndex": 32, "Valid": 0, "Score": 32, "ServiceTimestamp": 64,
    "StreamTimestamp": 64, "CalibrationTemperature": 32, "WasRecorded": 0, "ActiveProjector": 32,
    "ProjectorLevel": 32, "ProjectorType": 32,
}
IMAGE_PROPERTIES = ["Format", "Width", "Height", "BytesPerPixel"]


# One frame polled from a fresh depth stream, after setting the stand-in's "frame." values.
grab = functools.partial(poll, "DepthS", "frame.")


@pytest.mark.parametrize("cls", ["BaseF", "ImageF", "StereoImageF", "FeaturesTrackingF", "ImuF"])
@pytest.mark.parametrize("prop", METADATA)
def test_frame_object_without_frame_refuses_metadata(cls, prop):
    expect_invalid_frame(lambda: getattr(getattr(zel, cls)(), prop), FRAME_TEXT)


@pytest.mark.parametrize("cls", ["ImageF", "StereoImageF"])
@pytest.mark.parametrize("prop", IMAGE_PROPERTIES)
def test_image_object_without_image_refuses_its_properties(cls, prop):
    expect_invalid_frame(lambda: getattr(getattr(zel, cls)(), prop), IMAGE_TEXT)


@pytest.mark.parametrize("cls", ["ImageF", "StereoImageF"])
@pytest.mark.parametrize("take", [memoryview, bytes])
def test_buffer_request_without_image_is_a_clear_python_error(cls, take):
    with pytest.raises(BufferError, match=IMAGE_TEXT):
        take(getattr(zel, cls)())


@pytest.mark.parametrize("cls", ["ImageF", "StereoImageF"])
@pytest.mark.parametrize("take", ["memoryview", "bytes"])
@pytest.mark.parametrize("subclass", [False, True], ids=["class", "python subclass"])
def test_buffer_request_on_an_object_never_constructed_is_refused(cls, take, subclass):
    # An object made by __new__ alone has no value at all; the request must neither read nor
    # allocate one, and is refused as every other use of such an object is. Run apart: a fault
    # here reads memory that was never set.
    run_script(f"""
        import pytest
        import ZelStreamsPyth as zel
        cls = zel.{cls}
        if {subclass}:
            cls = type("Mine", (cls,), {{}})
        target = cls.__new__(cls)
        with pytest.raises(TypeError, match="^{cls} object was never constructed: its __init__ did not run$"):
            {take}(target)
        print("ok")
    """, timeout=60)


@pytest.mark.parametrize("cls", ["ImageF", "StereoImageF"])
@pytest.mark.parametrize("make", ["cls()", "cls.__new__(cls)"], ids=["empty", "never constructed"])
def test_asarray_of_a_frame_object_without_image_is_numpy_s_array_of_that_object(cls, make):
    # NumPy takes an object whose buffer request fails as a 0-d array holding the object: the
    # request is refused cleanly (BufferError or TypeError), never answered with memory. Run apart,
    # as above.
    run_script(f"""
        import numpy as np
        import ZelStreamsPyth as zel
        cls = zel.{cls}
        frame = {make}
        array = np.asarray(frame)
        assert array.dtype == object and array.shape == () and array[()] is frame, repr(array)
        print("ok")
    """, timeout=60)


@pytest.mark.parametrize("cls", ["ImageF", "StereoImageF"])
def test_python_subclass_of_an_image_class_exports_through_its_base(cls):
    mine = type("Mine", (getattr(zel, cls),), {})()
    with pytest.raises(BufferError, match=IMAGE_TEXT):
        memoryview(mine)
    expect_invalid_frame(lambda: mine.Width, IMAGE_TEXT)


def test_no_python_value_makes_a_frame_from_an_sdk_handle():
    with pytest.raises(TypeError):
        zel.ImageF(grab())
    with pytest.raises(TypeError):
        zel.StereoImageF(grab())


UNSIGNED_CASES = [(prop, bits, setting) for prop, bits in METADATA.items() if bits
                  for setting in ("all bits", "top bit")]


@pytest.mark.parametrize("prop, bits, setting", UNSIGNED_CASES)
def test_metadata_reads_unsigned(prop, bits, setting):
    sim.set_value("frame." + prop, -1 if setting == "all bits" else -(1 << (bits - 1)))
    value = getattr(grab(), prop)
    assert type(value) is int
    assert value == ((1 << bits) - 1 if setting == "all bits" else 1 << (bits - 1))


@pytest.mark.parametrize("prop", [prop for prop, bits in METADATA.items() if not bits])
@pytest.mark.parametrize("stored", [0, 1])
def test_flags_read_as_bool(prop, stored):
    sim.set_value("frame." + prop, stored)
    assert getattr(grab(), prop) is bool(stored)


@pytest.mark.parametrize("prop", list(METADATA) + IMAGE_PROPERTIES)
def test_properties_are_read_only(prop):
    frame = grab()
    before = getattr(frame, prop)
    with pytest.raises(AttributeError):
        setattr(frame, prop, before)
    assert getattr(frame, prop) == before


def test_image_properties_and_pixels_follow_the_sdk_frame():
    frame = grab(width=64, height=48)
    assert (frame.Width, frame.Height, frame.BytesPerPixel) == (64, 48, 2)
    assert frame.Format == zel.EImageFormat.Depth and isinstance(frame.Format, zel.EImageFormat.EImageFormat)
    assert frame.Valid is True and frame.FrameIndex >= 1
    assert np.array_equal(pixel_values(frame), pattern(frame.FrameIndex, 64, 48, 2))


@pytest.mark.parametrize("format, layout", FORMATS.items(), ids=[f"{v[0]}-bytes" for v in FORMATS.values()])
def test_buffer_layout(format, layout):
    size, text, dtype = layout
    frame = grab(format=format, width=40, height=30)
    assert frame.BytesPerPixel == size
    view = memoryview(frame)
    assert (view.format, view.itemsize, view.ndim) == (text, size, 2)
    assert (view.shape, view.strides) == ((30, 40), (40 * size, size))
    assert not view.readonly and view.nbytes == 40 * 30 * size and view.c_contiguous
    array = np.asarray(frame)
    assert array.dtype == dtype
    assert array.shape[:2] == (30, 40)
    # Items read as unsigned numbers: the pattern wraps to values with the top bit set.
    expected = pattern(frame.FrameIndex, 40, 30, size)
    assert np.array_equal(pixel_values(frame), expected)
    view.release()


def test_top_bit_pixels_read_unsigned():
    frame = grab(format=1, width=256, height=256)
    values = np.asarray(frame)
    assert values.dtype == np.uint16 and values.max() == 65535 and values.min() == 0
    y, x = divmod((65535 - frame.FrameIndex) % 65536, 256)
    assert memoryview(frame)[y, x] == 65535 and values[y, x] == 65535


def test_pixels_are_shared_not_copied():
    frame = grab(format=3, width=32, height=8)
    first, second = np.asarray(frame), np.asarray(frame)
    view = memoryview(frame)
    assert np.shares_memory(first, second)
    first[3, 5] = 0xDEADBEEF
    assert second[3, 5] == 0xDEADBEEF and view[3, 5] == 0xDEADBEEF
    view[7, 31] = 0x80000001
    assert first[7, 31] == 0x80000001
    assert np.asarray(frame)[3, 5] == 0xDEADBEEF  # a new view after the writes sees them too


def test_a_view_outlives_its_frame_stream_and_sensor():
    gc.collect()
    before = sim.live("frame")
    the_sensor = sensor()
    stream = the_sensor.CreateDepthStream()
    frame = poll_stream(stream)
    index = frame.FrameIndex
    gc.collect()
    assert sim.live("frame") == before + 1
    array, view, rows = np.asarray(frame), memoryview(frame), np.asarray(frame)[100:110]
    del frame, stream, the_sensor
    gc.collect()
    assert sim.live("frame") == before + 1
    assert np.array_equal(array, pattern(index, 640, 480, 2))
    del array
    assert sim.live("frame") == before + 1
    assert view[479, 639] == (index + 480 * 640 - 1) % 65536
    del view
    assert sim.live("frame") == before + 1
    assert np.array_equal(rows, pattern(index, 640, 480, 2)[100:110])
    del rows
    assert sim.live("frame") == before


def test_frame_object_stays_readable_after_its_stream_is_gone():
    frame = grab()
    gc.collect()
    assert frame.Width == 640 and pixel_values(frame)[0, 0] == frame.FrameIndex


def test_save_without_image_writes_nothing(tmp_path):
    path = tmp_path / "none.tif"
    expect_invalid_frame(lambda: zel.ImageF().Save(str(path)), IMAGE_TEXT)
    assert not path.exists()


# The pixel formats the image save writes, with their bytes per pixel.
SAVED_FORMATS = {
    "Y": 1, "BayerGRBG": 1, "BayerRGGB": 1, "BayerBGGR": 1, "BayerGBRG": 1, "SegmentationImage": 1, "RAW8": 1,
    "Depth": 2, "Disparity": 2, "YUV422": 2, "YVU422": 2, "Y10MSB": 2, "YUV_10B": 2,
    "BGR": 3, "RGB": 3,
    "BGRA": 4, "RGBA": 4,
}
@pytest.mark.parametrize("name", SAVED_FORMATS)
def test_save_writes_the_frame_as_it_is(tmp_path, name):
    format, bytes_per_pixel = int(getattr(zel.EImageFormat, name)), SAVED_FORMATS[name]
    frame = grab(format=format, width=33, height=17)
    assert frame.BytesPerPixel == bytes_per_pixel
    np.asarray(frame)[16, 32] = 7  # written through a view before the save: 7 in every byte of the pixel
    path = str(tmp_path / "frame.tif")
    assert frame.Save(path) is None
    pixels, description = read_tiff(path)
    check_tiff_layout(pixels, 33, 17, bytes_per_pixel)
    expected = pattern(frame.FrameIndex, 33, 17, bytes_per_pixel)
    expected[16, 32] = 0x070707 if bytes_per_pixel == 3 else 7
    assert np.array_equal(pixel_values(pixels), expected)
    assert description == f"ZelFormat={format};Value={2**64 - 1};Text="
    # The stand-in's reader, which the injection stream uses, takes the file back with its format.
    assert sim.tiff_read(path)[:4] == (33, 17, bytes_per_pixel, format)


@pytest.mark.parametrize("case", ["directory missing", "no pixel format"])
def test_save_failure(tmp_path, case):
    path = tmp_path / "frame.tif"
    if case == "directory missing":
        path = tmp_path / "missing" / "frame.tif"
        frame = grab()
    else:
        frame = grab(format=0)  # Empty: the writer knows no pixel size for it
    expect_error(lambda: frame.Save(str(path)), "eSaveException", 0x050000CB, "Failed in CTiffFile::Write()")
    assert case != "directory missing" or not os.path.exists(path)


def test_save_takes_a_text_only():
    with pytest.raises(TypeError):
        grab().Save(5)


def test_save_refuses_a_file_name_cut_short_by_a_nul(tmp_path):
    target = tmp_path / "frame.tif"
    with pytest.raises(ValueError, match="embedded null byte"):
        grab().Save(str(target) + "\0.png")
    assert not target.exists()
