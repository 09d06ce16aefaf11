"""The sensor's inject operations: an image, from a file or from a byte array, goes into one of the
device's processing paths, and the frame that comes back fills the caller's frame object."""
import gc
import threading
import time

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import checksum, expect_error, expect_invalid_frame, expect_not_initialised, sensor_op
from stream_kinds import pixel_values

S = zel.ZelSensor
FILE_OPEN_FAILED = 0x0500000A


def image(width, height, dtype=np.uint16, seed=1):
    """A (height, width) image whose pixels all differ (as far as the item size allows)."""
    values = (np.arange(width * height, dtype=np.uint64) * 7 + seed) % np.iinfo(dtype).max
    return values.astype(dtype).reshape(height, width)


def as_bytes(pixels):
    """The byte array the caller hands over for an image: its pixels' bytes in order, writable."""
    return np.frombuffer(pixels.tobytes(), dtype=np.uint8).copy()


def numbers(pixels):
    height, width = pixels.shape
    return width, height, pixels.itemsize


# What each path's frame shows of the injected image `pixels`.

def image_content(frame, pixels):
    assert (frame.Width, frame.Height, frame.BytesPerPixel) == numbers(pixels)
    assert np.array_equal(pixel_values(frame), pixels)


def stereo_content(frame, pixels):
    half = pixels.shape[1] // 2
    assert np.array_equal(np.asarray(frame.LeftFrame), pixels[:, :half])
    assert np.array_equal(np.asarray(frame.RightFrame), pixels[:, half:])


def features_content(frame, pixels):
    height, width = pixels.shape
    assert (frame.ImageWidth, frame.ImageHeight) == (width, height)
    # The stand-in's key points are those of frame n, the sensor's n-th injection.
    assert frame.ParsedData[0].Descriptor[0] == frame.FrameIndex * 1000


class Path:
    def __init__(self, op, frame_class, content, first_read, not_initialised):
        self.op, self.frame_class, self.content = op, frame_class, content
        self.first_read, self.not_initialised = first_read, not_initialised

    def __repr__(self):
        return self.op

    def inject(self, sensor, *args):
        return getattr(sensor, self.op)(*args)

    def shows(self, frame, pixels):
        """The frame is the one made of `pixels`."""
        self.content(frame, pixels)
        assert frame.Timestamp == checksum(pixels.tobytes())


PATHS = [
    Path("InjectStereoImage2DepthStream", zel.ImageF, image_content, lambda f: f.Width,
         "Image Frame hasn't initilized"),
    Path("InjectStereoImage2StereoStream", zel.StereoF, stereo_content, lambda f: f.LeftFrame,
         "Stereo Frame hasn't initilized"),
    Path("InjectTrackingImage2TrackingStream", zel.ImageF, image_content, lambda f: f.Width,
         "Image Frame hasn't initilized"),
    Path("InjectTrackingImage2FeaturesTrackingStream", zel.FeaturesTrackingF, features_content,
         lambda f: f.ImageWidth, "FeaturesTracking Frame hasn't initilized"),
]


def inject_bytes(path, sensor, pixels, frame):
    path.inject(sensor, *numbers(pixels), as_bytes(pixels), frame)


def saved_tiff(sensor, pixels, tmp_path, name="image.tif"):
    """A TIFF file holding `pixels`, written by an image frame's Save."""
    frame = zel.ImageF()
    sensor.InjectTrackingImage2TrackingStream(*numbers(pixels), as_bytes(pixels), frame)
    file_name = str(tmp_path / name)
    frame.Save(file_name)
    sim.clear_journal()
    return file_name


# --- the data path ------------------------------------------------------------------------------

@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_byte_form_gives_the_sdk_the_numbers_and_the_bytes_and_fills_the_frame(sensor, path):
    pixels = image(6, 4)
    frame = path.frame_class()
    inject_bytes(path, sensor, pixels, frame)
    assert sim.journal() == [(sensor_op(path.op), ["buffer", "6", "4", "2", str(checksum(pixels.tobytes()))])]
    path.shows(frame, pixels)
    assert frame.FrameIndex == 1


@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_file_form_gives_the_sdk_the_file_name_and_fills_the_frame(sensor, path, tmp_path):
    pixels = image(8, 3, seed=5)
    file_name = saved_tiff(sensor, pixels, tmp_path)
    frame = path.frame_class()
    path.inject(sensor, file_name, frame)
    assert sim.journal() == [(sensor_op(path.op), ["file", file_name])]
    path.shows(frame, pixels)


@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_file_form_refuses_a_name_cut_short_by_a_nul(sensor, path, tmp_path):
    file_name = saved_tiff(sensor, image(8, 3), tmp_path)
    frame = path.frame_class()
    with pytest.raises(ValueError, match="embedded null byte"):
        path.inject(sensor, file_name + "\0.other", frame)
    assert not sim.journal()


@pytest.mark.parametrize("dtype", [np.uint8, np.uint16, np.uint32], ids=lambda t: t.__name__)
def test_each_pixel_size_is_read_whole(sensor, dtype):
    pixels = image(5, 3, dtype)
    frame = zel.ImageF()
    sensor.InjectStereoImage2DepthStream(*numbers(pixels), as_bytes(pixels), frame)
    PATHS[0].shows(frame, pixels)


def test_a_longer_array_is_accepted_and_only_the_image_is_read(sensor):
    pixels = image(4, 2)
    longer = np.concatenate([as_bytes(pixels), np.full(10, 0xEE, dtype=np.uint8)])
    frame = zel.ImageF()
    sensor.InjectStereoImage2DepthStream(4, 2, 2, longer, frame)
    PATHS[0].shows(frame, pixels)


# Arrays of another layout or element type: the SDK reads their items in index order, as bytes.
CONVERTED = {
    "list of ints": lambda b: [int(v) for v in b],
    "int32 array": lambda b: b.astype(np.int32),
    "every second item": lambda b: np.repeat(b, 2)[::2],
    "reversed": lambda b: b[::-1].copy()[::-1],
    "column-major 2-D": lambda b: np.asfortranarray(b.reshape(4, -1)),
    "row-major 2-D": lambda b: b.reshape(4, -1),
}


@pytest.mark.parametrize("make", CONVERTED.values(), ids=CONVERTED.keys())
def test_arrays_of_other_layouts_and_types_give_their_items_in_index_order(sensor, make):
    pixels = image(6, 4, np.uint8)
    frame = zel.ImageF()
    sensor.InjectStereoImage2DepthStream(6, 4, 1, make(as_bytes(pixels)), frame)
    PATHS[0].shows(frame, pixels)


# --- what the caller's frame object holds afterwards --------------------------------------------

@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_a_second_injection_replaces_the_frame(sensor, path):
    first, second = image(4, 2, seed=1), image(6, 3, seed=9)
    frame = path.frame_class()
    inject_bytes(path, sensor, first, frame)
    path.shows(frame, first)
    inject_bytes(path, sensor, second, frame)
    path.shows(frame, second)
    assert frame.FrameIndex == 2


def test_views_of_an_image_frame_keep_the_frame_they_were_taken_of(sensor):
    first, second = image(4, 2, seed=1), image(6, 3, seed=9)
    frame = zel.ImageF()
    sensor.InjectStereoImage2DepthStream(*numbers(first), as_bytes(first), frame)
    view, raw = np.asarray(frame), memoryview(frame)
    gc.collect()
    live = sim.live("frame")
    sensor.InjectStereoImage2DepthStream(*numbers(second), as_bytes(second), frame)
    PATHS[0].shows(frame, second)
    assert sim.live("frame") == live + 1
    assert np.array_equal(view, first) and raw.tobytes() == first.tobytes()
    view[0, 0] = 4242
    assert np.asarray(frame)[0, 0] == second[0, 0]
    del view, raw
    gc.collect()
    assert sim.live("frame") == live


def test_halves_and_records_taken_from_a_frame_keep_what_they_showed(sensor):
    first, second = image(4, 2, seed=1), image(6, 3, seed=9)
    stereo, features = zel.StereoF(), zel.FeaturesTrackingF()
    sensor.InjectStereoImage2StereoStream(*numbers(first), as_bytes(first), stereo)
    sensor.InjectTrackingImage2FeaturesTrackingStream(*numbers(first), as_bytes(first), features)
    left, left_view = stereo.LeftFrame, np.asarray(stereo.LeftFrame)
    records = features.ParsedData
    sensor.InjectStereoImage2StereoStream(*numbers(second), as_bytes(second), stereo)
    sensor.InjectTrackingImage2FeaturesTrackingStream(*numbers(second), as_bytes(second), features)
    assert np.array_equal(left_view, first[:, :2]) and np.array_equal(np.asarray(left), first[:, :2])
    stereo_content(stereo, second)
    # The records are read afresh from the new frame (the fourth injection).
    assert [r.Descriptor[0] for r in records] == [2000, 2016, 2032, 2048]
    assert [r.Descriptor[0] for r in features.ParsedData] == [4000, 4016, 4032, 4048]


@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_a_success_without_a_frame_leaves_the_frame_object_empty(sensor, path):
    pixels = image(4, 2)
    frame = path.frame_class()
    inject_bytes(path, sensor, pixels, frame)
    sim.empty(sensor_op(path.op))
    inject_bytes(path, sensor, pixels, frame)
    expect_invalid_frame(lambda: path.first_read(frame), path.not_initialised)
    expect_invalid_frame(lambda: frame.Timestamp, "Frame hasn't initilized")


# --- failures -----------------------------------------------------------------------------------

FORMS = {
    "file": lambda path, sensor, frame, pixels: path.inject(sensor, "image.tif", frame),
    "bytes": lambda path, sensor, frame, pixels: inject_bytes(path, sensor, pixels, frame),
}


@pytest.mark.parametrize("form", FORMS.values(), ids=FORMS.keys())
@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_a_refusal_raises_the_sdk_error_and_keeps_the_frame(sensor, path, form):
    kept = image(4, 2)
    frame = path.frame_class()
    inject_bytes(path, sensor, kept, frame)
    sim.fail(sensor_op(path.op), 0x050002BE, "the device refused the image")
    parts = expect_error(lambda: form(path, sensor, frame, image(6, 3, seed=3)), "err", 0x050002BE,
                         "the device refused the image")
    assert parts["file"] == "src/ZelSensorPy.cpp"
    path.shows(frame, kept)


def test_an_unreadable_file_is_the_sdks_refusal(sensor, tmp_path):
    frame = zel.ImageF()
    missing = str(tmp_path / "missing.tif")
    expect_error(lambda: sensor.InjectStereoImage2DepthStream(missing, frame), "err", FILE_OPEN_FAILED,
                 "Cannot read the image file " + missing)


def read_only(b):
    b.setflags(write=False)
    return b


@pytest.mark.parametrize("form", FORMS.values(), ids=FORMS.keys())
@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_a_sensor_without_sdk_sensor_refuses_first_whatever_the_arguments(path, form):
    sensor = S("<empty>")
    sim.clear_journal()
    frame = path.frame_class()
    expect_not_initialised(lambda: form(path, sensor, frame, image(4, 2)), "Sensor hasn't initilized")
    expect_not_initialised(lambda: path.inject(sensor, 4, 2, 2, read_only(np.zeros(1, np.uint8)), frame),
                           "Sensor hasn't initilized")
    assert sim.journal() == []


# Arrays the module refuses before the SDK sees them: (width, height, bytes per pixel, array, error).
REFUSED = {
    "one byte short": (4, 2, 2, np.zeros(15, np.uint8), ValueError, "holds 15 bytes"),
    "empty array": (1, 1, 1, np.zeros(0, np.uint8), ValueError, "holds 0 bytes"),
    "product beyond 64 bits": (2 ** 32 - 1, 2 ** 32 - 1, 2 ** 32 - 1, np.zeros(64, np.uint8), ValueError,
                               "holds 64 bytes"),
    "read-only": (4, 2, 2, read_only(np.zeros(16, np.uint8)), ValueError, "array is not writeable"),
    "negative number": (-4, 2, 2, np.zeros(16, np.uint8), TypeError, None),
}


@pytest.mark.parametrize("width, height, bpp, array, error, text", REFUSED.values(), ids=REFUSED.keys())
@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_arrays_that_do_not_hold_the_image_never_reach_the_sdk(sensor, path, width, height, bpp, array, error,
                                                              text):
    kept = image(4, 2)
    frame = path.frame_class()
    inject_bytes(path, sensor, kept, frame)
    sim.clear_journal()
    with pytest.raises(error) as info:
        path.inject(sensor, width, height, bpp, array, frame)
    if text:
        assert text in str(info.value)
    assert sim.journal() == []
    path.shows(frame, kept)


WRONG_FRAMES = [(path, other) for path in PATHS for other in (zel.ImageF, zel.StereoF, zel.FeaturesTrackingF)
                if other is not path.frame_class]


@pytest.mark.parametrize("path, other", WRONG_FRAMES, ids=lambda v: v.__name__ if isinstance(v, type) else repr(v))
def test_a_frame_object_of_another_class_is_refused(sensor, path, other):
    for args in (("image.tif",), (4, 2, 2, np.zeros(16, np.uint8))):
        with pytest.raises(TypeError):
            path.inject(sensor, *args, other())
    assert sim.journal() == []


# --- the interpreter lock and the caller's array ------------------------------------------------

@pytest.mark.parametrize("path", PATHS, ids=repr)
def test_python_runs_while_the_device_works_and_cannot_change_what_it_reads(sensor, path):
    pixels = image(64, 32, np.uint8)
    array = as_bytes(pixels)
    frame = path.frame_class()
    sim.set_value(sensor_op(path.op) + ".delay_ms", 500)
    done = []
    worker = threading.Thread(target=lambda: done.append(path.inject(sensor, *numbers(pixels), array, frame)))
    worker.start()
    # The call is journaled as it reaches the device, which then takes its time.
    deadline = time.monotonic() + 10
    while not sim.journal(sensor_op(path.op)) and time.monotonic() < deadline:
        time.sleep(0.001)
    # Python runs while the device works: the frame object is not filled yet.
    with pytest.raises(RuntimeError):
        path.first_read(frame)
    # Overwrite the array, then let it give up its memory.
    array[:] = 0
    array.resize(4, refcheck=False)
    worker.join()
    assert done == [None]
    path.shows(frame, pixels)
