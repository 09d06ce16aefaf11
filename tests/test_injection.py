"""The injection stream: images read from TIFF files, filled into a frame of the SDK stream and
injected, and every way a file or the SDK can refuse that."""
import contextlib
import gc
import struct
import zlib

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_not_initialised
from interpreter_lock import runs_while_the_device_works
from registration_order import MEMBERS, own_members
from stream_kinds import poll, sensor

GENERAL = ("ZelDev::eGeneralException", 0x05000001)
CAPACITY = 36000000
CREATE, INJECT = "CInjectionStream::CreateFrame", "CInjectionStream::InjectFrame"


def injection():
    return sensor().CreateInjectionStream()


def saved_frame(path, format=1, width=640, height=480):
    """A frame polled from the stand-in's depth stream, saved to `path`; returns its pixel bytes."""
    frame = poll("DepthS", "frame.", format=format, width=width, height=height)
    frame.Save(str(path))
    sim.clear_journal()
    return bytes(frame)


def ramp(size):
    """0, 1, ..., 255, 0, 1, ... : `size` bytes."""
    return bytes(range(256)) * (size // 256) + bytes(range(size % 256))


def write_tiff(path, width, height, bits=8, samples=1, data=None):
    """A little-endian TIFF with one uncompressed strip whose header announces width x height
    pixels; `data` (the strip, by default a ramp) may be shorter than announced. Returns the path
    as a str."""
    full = width * height * samples * bits // 8
    data = ramp(full) if data is None else data
    entries = [(256, 4, width), (257, 4, height), (258, 3, bits), (259, 3, 1), (262, 3, 2 if samples == 3 else 1),
               (273, 4, None), (277, 3, samples), (278, 4, height), (279, 4, min(full, 2**32 - 1)), (284, 3, 1)]
    data_offset = 8 + 2 + 12 * len(entries) + 4
    out = b"II*\x00" + struct.pack("<IH", 8, len(entries))
    for tag, kind, value in entries:
        value = data_offset if value is None else value
        out += struct.pack("<HHIHH" if kind == 3 else "<HHII", tag, kind, 1, *((value, 0) if kind == 3 else (value,)))
    path.write_bytes(out + struct.pack("<I", 0) + data)
    return str(path)


def injected(width, height, size, crc, format=0):
    """The stand-in's journal of one successful injection."""
    return [(CREATE, [str(CAPACITY)]),
            (INJECT, [str(v) for v in (width, height, width, height, 0, 0, size, format, crc)])]


@contextlib.contextmanager
def nothing_left_behind():
    """Every frame the stream makes and every pixel buffer the reader hands out inside the block
    is released by its end. Objects of earlier tests that only the cyclic garbage collector frees
    (a frame held in a reference cycle) are freed first: the collector may run inside the block."""
    gc.collect()
    before = (sim.live("frame"), sim.tiff_buffers())
    yield
    gc.collect()
    assert (sim.live("frame"), sim.tiff_buffers()) == before


def expect_refusal(path, log, reached=()):
    """InjectFrame on `path` raises the general error with `log`, the SDK stream has seen only
    the operations `reached`, and nothing is left behind."""
    with nothing_left_behind():
        expect_error(lambda: injection().InjectFrame(path, 0), *GENERAL, log)
    assert [op for op, _ in sim.journal("CInjectionStream")] == list(reached)


def test_members_in_registration_order():
    assert own_members(zel.InjectionS) == MEMBERS["InjectionS"]


def test_inject_without_sdk_stream_reads_nothing(tmp_path):
    path = str(tmp_path / "in.tif")
    saved_frame(path)
    sim.empty("CZelSensorExt::CreateInjectionStream")
    for stream in (zel.InjectionS(), injection()):
        expect_not_initialised(lambda: stream.InjectFrame(path, 0), "Injection Stream hasn't initilized")
    assert sim.journal("CInjectionStream") == []


# (SDK image format of the file, width, height, format the stand-in gives the frame it makes)
PIXEL_CASES = [
    (1, 640, 480, None),  # 2 bytes per pixel
    (101, 33, 17, None),  # 1 byte per pixel, odd sizes
    (13, 5, 7, None),     # 3 bytes per pixel
    (3, 1, 1, None),      # 4 bytes per pixel, a single pixel
    (1, 8, 4, 101),       # the frame keeps the format the SDK gave it
]


@pytest.mark.parametrize("format, width, height, created", PIXEL_CASES,
                         ids=["depth-640x480", "Y-33x17", "RGB-5x7", "BGRA-1x1", "format-as-created"])
def test_the_file_pixels_reach_the_sdk_exactly(tmp_path, format, width, height, created):
    path = tmp_path / "in.tif"
    pixels = saved_frame(path, format, width, height)
    if created is not None:
        sim.set_value(CREATE + ".format", created)
    with nothing_left_behind():
        assert injection().InjectFrame(str(path), 0) is None
    assert sim.journal("CInjectionStream") == injected(width, height, len(pixels), zlib.crc32(pixels), created or 0)


@pytest.mark.parametrize("number", [0, 1, 4294967295])
def test_the_number_is_not_used(tmp_path, number):
    pixels = saved_frame(tmp_path / "in.tif", 101, 4, 3)
    injection().InjectFrame(str(tmp_path / "in.tif"), number)
    assert sim.journal("CInjectionStream") == injected(4, 3, 12, zlib.crc32(pixels))


@pytest.mark.parametrize("args", [("in.tif", -1), ("in.tif", 2**32), ("in.tif", 1.0), ("in.tif", "0"),
                                  ("in.tif", None), (5, 0), ("in.tif",)],
                         ids=["negative", "too-big", "float", "text", "none", "name-not-text", "no-number"])
def test_arguments_that_do_not_convert_are_refused_before_anything_is_read(tmp_path, args):
    saved_frame(tmp_path / "in.tif", 101, 4, 3)
    args = tuple(str(tmp_path / a) if a == "in.tif" else a for a in args)
    with pytest.raises(TypeError):
        injection().InjectFrame(*args)
    assert sim.journal("CInjectionStream") == []


def _missing(tmp_path):
    return str(tmp_path / "missing.tif")


def _odd_name(tmp_path):
    return str(tmp_path / "100%s %d %n \u00fc.tif")  # missing, and a name full of conversions


def _not_tiff(tmp_path):
    (tmp_path / "text.tif").write_text("not an image\n")
    return str(tmp_path / "text.tif")


def _directory(tmp_path):
    return str(tmp_path)


def _four_bits(tmp_path):
    return write_tiff(tmp_path / "4bit.tif", 4, 3, bits=4)  # less than a byte per pixel


def _no_width(tmp_path):
    return write_tiff(tmp_path / "0wide.tif", 0, 3)


@pytest.mark.parametrize("make", [_missing, _odd_name, _not_tiff, _directory, _four_bits, _no_width],
                         ids=lambda make: make.__name__[1:])
def test_a_file_without_dimensions_is_refused(tmp_path, make):
    path = make(tmp_path)
    expect_refusal(path, "ZelCommon::CTiffFile::ReadHeader file " + path)


@pytest.mark.parametrize("bits, data, result", [
    (8, bytes(100), 3),   # the strip is cut short: the reader fails after allocating its buffer
    (12, bytes(18), 5),   # a pixel size the reader does not take
], ids=["truncated", "12-bit"])
def test_a_file_whose_pixels_cannot_be_read_is_refused(tmp_path, bits, data, result):
    path = write_tiff(tmp_path / "bad.tif", 40, 30, bits=bits, data=data)
    expect_refusal(path, f"ZelCommon::CTiffFile::ReadData file {path} error {result}")


# Dimensions whose pixel bytes exceed the frame's 36000000 bytes, also where their 32-bit
# product wraps around to a small number; the header alone decides, the pixels are never read.
@pytest.mark.parametrize("width, height, bits", [
    (6001, 6000, 8), (65536, 65536, 8), (65537, 65536, 8), (100000, 100000, 16), (3001, 3000, 32),
], ids=["just-over", "wraps-to-0", "wraps-to-65536", "huge", "4-bytes"])
def test_an_image_larger_than_a_frame_is_refused_before_its_pixels_are_read(tmp_path, width, height, bits):
    path = write_tiff(tmp_path / "big.tif", width, height, bits=bits, data=b"")
    expect_refusal(path, f"Image too large to inject: file {path} has {width} x {height} pixels of {bits // 8} bytes, "
                         f"more than {CAPACITY} bytes")


# An image of exactly the frame's 36000000 bytes, and one of exactly the bytes of a frame that
# the stand-in makes smaller than asked.
@pytest.mark.parametrize("width, height, room", [(6000, 6000, None), (40, 30, 1200)], ids=["capacity", "room"])
def test_an_image_that_just_fits_the_frame_is_injected(tmp_path, width, height, room):
    path = write_tiff(tmp_path / "full.tif", width, height)
    if room is not None:
        sim.set_value(CREATE + ".capacity", room)
    with nothing_left_behind():
        injection().InjectFrame(path, 0)
    size = width * height
    assert sim.journal("CInjectionStream") == injected(width, height, size, zlib.crc32(ramp(size)))


# The frame the SDK hands out: how many bytes it holds (None: no frame at all).
@pytest.mark.parametrize("room", [None, 0, 1199], ids=["no-frame", "no-buffer", "one-byte-short"])
def test_a_frame_too_small_for_the_image_is_refused_without_writing_into_it(tmp_path, room):
    path = write_tiff(tmp_path / "in.tif", 40, 30)
    if room is None:
        sim.empty(CREATE)
    else:
        sim.set_value(CREATE + ".capacity", room)
    expect_refusal(path, f"The injection frame holds {room or 0} bytes, too few for the 1200 bytes of file {path}",
                   [CREATE])


@pytest.mark.parametrize("op", [CREATE, INJECT])
def test_an_sdk_refusal_is_raised_and_everything_is_released(tmp_path, op):
    path = tmp_path / "in.tif"
    pixels = saved_frame(path, 101, 4, 3)
    stream = injection()
    sim.fail(op, 0x050002BD, "injection refused")
    with nothing_left_behind():
        expect_error(lambda: stream.InjectFrame(str(path), 0), "err", 0x050002BD, "injection refused")
    assert [o for o, _ in sim.journal("CInjectionStream")] == [CREATE, INJECT][:[CREATE, INJECT].index(op) + 1]
    sim.clear_journal()
    stream.InjectFrame(str(path), 0)
    assert sim.journal("CInjectionStream") == injected(4, 3, 12, zlib.crc32(pixels))


def test_injecting_releases_the_interpreter_lock_while_the_sdk_takes_the_frame(tmp_path):
    path = tmp_path / "in.tif"
    saved_frame(path, 101, 4, 3)
    stream = injection()
    sim.set_value(INJECT + ".delay_ms", 1000)
    # The stand-in journals the frame, then takes a second to answer: this thread sees the
    # entry while the call still waits only if the call let go of the interpreter lock.
    assert runs_while_the_device_works(lambda: stream.InjectFrame(str(path), 0), lambda: sim.journal(INJECT))


def test_a_file_name_cut_short_by_a_nul_is_refused(tmp_path):
    path = tmp_path / "frame.tif"
    saved_frame(path)
    with pytest.raises(ValueError, match="embedded null byte"):
        injection().InjectFrame(str(path) + "\0ignored", 0)
    assert not sim.journal("CInjectionStream::")
