"""Frames: the metadata every frame has, image frames and their zero-copy pixel buffer, and the
image frame's save to TIFF."""
import ctypes
import functools
import gc
import os
from typing import NamedTuple

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from conftest import expect_error, expect_invalid_frame
from stream_kinds import (FORMATS, check_tiff_layout, pattern, pixel_bytes, pixel_values, poll, poll_stream, read_tiff,
                          sensor)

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


class Image(NamedTuple):
    frame: object
    cls: str
    name: str
    layout: object


@pytest.fixture(params=[(cls, name) for name in FORMATS for cls in ("ImageF", "StereoImageF")], ids="-".join)
def image(request):
    """A 40 x 30 image of each pixel format, as an object of each frame class with pixels: a frame
    polled from a depth stream, or the left half of a stereo frame."""
    cls, name = request.param
    values = {"format": int(getattr(zel.EImageFormat, name)), "width": 40, "height": 30}
    frame = grab(**values) if cls == "ImageF" else poll("StereoS", "frame.", **values).LeftFrame
    return Image(frame, cls, name, FORMATS[name])


def test_buffer_layout(image):
    frame, layout, size = image.frame, image.layout, image.layout.size
    assert type(frame) is getattr(zel, image.cls)
    assert frame.Format == getattr(zel.EImageFormat, image.name) and frame.BytesPerPixel == size
    view = memoryview(frame)
    assert (view.format, view.itemsize, view.ndim) == (layout.item, size, 2)
    assert (view.shape, view.strides) == ((30, 40), (40 * size, size))
    assert not view.readonly and view.nbytes == 40 * 30 * size and view.c_contiguous
    array = np.asarray(frame)
    assert (array.shape, array.dtype) == (layout.array_shape(30, 40), layout.dtype)
    assert array.strides == (40 * size, size) + (1,) * len(layout.pixel_shape)
    expected = pattern(frame.FrameIndex, 40, 30, size)
    # A pixel of one number reads as that number, unsigned; a pixel of channels reads as its bytes.
    assert np.array_equal(array, pixel_bytes(expected, size) if layout.channels > 1 else expected)
    # The frame's memory holds the pixels row by row, each in its little-endian bytes.
    assert ctypes.string_at(array.ctypes.data, array.nbytes) == pixel_bytes(expected, size).tobytes()
    view.release()


def test_pixels_are_shared_not_copied(image):
    frame, layout, size = image.frame, image.layout, image.layout.size
    raw = (ctypes.c_char * (40 * 30 * size)).from_buffer(frame)  # the frame's memory, through ctypes
    first, second = np.asarray(frame), np.asarray(frame)
    assert first.ctypes.data == second.ctypes.data == ctypes.addressof(raw)
    assert first.base.obj is frame and np.shares_memory(first, second)

    def stored(value):  # a pixel value as the frame's memory holds it
        return (value % (1 << (8 * size))).to_bytes(size, "little")

    def item(value):  # a pixel value as the array holds it
        little = np.dtype(layout.dtype).newbyteorder("<")
        return np.frombuffer(stored(value), little).reshape(layout.pixel_shape)

    def at(x, y):  # the place of the pixel (x, y) in the frame's memory
        return slice((y * 40 + x) * size, (y * 40 + x + 1) * size)

    first[3, 5] = item(0xDEADBEEF)  # written through one array
    assert np.array_equal(second[3, 5], item(0xDEADBEEF)) and raw[at(5, 3)] == stored(0xDEADBEEF)
    raw[at(39, 29)] = stored(0x80000001)  # written through ctypes
    assert np.array_equal(first[29, 39], item(0x80000001))
    again = np.asarray(frame)  # a new view after the writes sees them too
    assert np.array_equal(again[3, 5], item(0xDEADBEEF)) and np.array_equal(again[29, 39], item(0x80000001))


def test_top_bit_pixels_read_unsigned():
    frame = grab(format=1, width=256, height=256)
    values = np.asarray(frame)
    assert values.dtype == np.uint16 and values.max() == 65535 and values.min() == 0
    y, x = divmod((65535 - frame.FrameIndex) % 65536, 256)
    assert memoryview(frame)[y, x] == 65535 and values[y, x] == 65535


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
    # Written through a view before the save: the number 7, or 7 in each channel of a pixel of channels.
    np.asarray(frame)[16, 32] = 7
    path = str(tmp_path / "frame.tif")
    assert frame.Save(path) is None
    pixels, description = read_tiff(path)
    check_tiff_layout(pixels, 33, 17, bytes_per_pixel)
    expected = pattern(frame.FrameIndex, 33, 17, bytes_per_pixel)
    expected[16, 32] = int.from_bytes(b"\x07" * bytes_per_pixel, "little") if bytes_per_pixel > 2 else 7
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
