"""The stream classes, how the sensor makes each and a frame is polled from them, and the
stand-in's frame pattern."""
import threading
from typing import NamedTuple

import numpy as np
import tifffile

import ZelSimControl as sim
import ZelStreamsPyth as zel


class Kind(NamedTuple):
    sdk: str  # the SDK stream class, as the stand-in's journal names it
    factory: str  # the sensor's factory
    args: tuple  # the factory's usual arguments
    source: str  # the binding's source file that its exceptions name, from the top of the tree
    text: str  # the not-initialised text of its own operations and of "Register"
    callback: str = None  # the prefix of its static callback's lines, up to "empty ..." (None: no callback)


# Python class -> its kind.
KINDS = {
    "PointCloudS": Kind("CPointCloudStream", "CreatePointCloudStream", (), "src/PointCloudStreamPy.cpp",
                        "PointCloud Stream hasn't initilized", "CPointCloudStreamPy::CallBack "),
    "HistogramS": Kind("CHistogramStream", "CreateHistogramStream", (0,), "src/HistogramStreamPy.cpp",
                       "Histogram Stream hasn't initilized", "CHistogramStreamPy::CallBack "),
    "DepthS": Kind("CDepthStream", "CreateDepthStream", (), "src/DepthStreamPy.cpp", "Depth Stream hasn't initilized",
                   "CDepthStreamPy::CallBack "),
    "ImageS": Kind("CImageStream", "CreateImageStream", (), "src/ImageStreamPy.cpp", "Image Stream hasn't initilized",
                   "CImageStreamPy::CallBack "),
    # The stereo stream reports the SDK's own text.
    "StereoS": Kind("CStereoImageStream", "CreateStereoStream", (), "src/StereoStreamPy.cpp",
                    "Service should be initialized for requested operation", "CStereoStreamPy::CallBack "),
    "SlamS": Kind("CSlamStream", "CreateSlamStream", (), "src/SlamStreamPy.cpp", "Slam Stream hasn't initilized",
                  "CSlamStreamPy::CallBack() - "),
    "FeaturesTrackingS": Kind("CFeaturesTrackingStream", "CreateFeaturesTrackingStream", (),
                              "src/FeaturesTrackingStreamPy.cpp", "FeaturesTracking Stream hasn't initilized",
                              "CFeaturesTrackingStreamPy::CallBack "),
    "ImuS": Kind("CImuStream", "CreateImuStream", (), "src/ImuStreamPy.cpp", "Imu Stream hasn't initilized",
                 "CImuStreamPy::CallBack "),
    "InjectionS": Kind("CInjectionStream", "CreateInjectionStream", (), "src/InjectionStreamPy.cpp",
                       "Injection Stream hasn't initilized"),
    "CnnAppS": Kind("CCnnAppStream", "CreateCnnAppStream", (), "src/CnnAppStreamPy.cpp",
                    "CnnApp Stream hasn't initilized", "CCnnAppStreamPy::CallBack "),
    "CnnS": Kind("CCnnStream", "CreateCnnStream", (), "src/CnnStreamPy.cpp", "Stream didn't initilized",
                 "CCnnStreamPy::CallBack "),
}

# The kinds that deliver frames, with the Python frame class their "GetFrame" returns.
FRAME_CLASSES = {"DepthS": "ImageF", "ImageS": "ImageF", "HistogramS": "HistogramF", "CnnAppS": "CnnAppF",
                 "StereoS": "StereoF", "SlamS": "SlamF",
                 "FeaturesTrackingS": "FeaturesTrackingF", "PointCloudS": "PointCloudF", "ImuS": "ImuF",
                 "CnnS": "CnnF"}
DELIVERING = [name for name in KINDS if name != "InjectionS"]

# The kinds without an "Init" that takes no argument.
OWN_INIT_ONLY = {"DepthS", "PointCloudS"}


class Layout(NamedTuple):
    size: int  # bytes per pixel
    item: str  # the buffer's item format: one item per pixel
    dtype: type  # the element type of the array NumPy makes
    channels: int  # the array's third dimension (1: a (height, width) array)

    @property
    def pixel_shape(self):
        """The shape of one pixel in the array: () for a number, (channels,) for bytes."""
        return (self.channels,) if self.channels > 1 else ()

    def array_shape(self, height, width):
        return (height, width) + self.pixel_shape


# Pixel format -> how its frames' pixels are exported. A pixel of several 8-bit channels is that
# many unsigned bytes; a 2-byte pixel is one number.
FORMATS = {
    "Y": Layout(1, "B", np.uint8, 1),
    "Depth": Layout(2, "H", np.uint16, 1),
    "RGB": Layout(3, "3B", np.uint8, 3),
    "BGR": Layout(3, "3B", np.uint8, 3),
    "BGRA": Layout(4, "4B", np.uint8, 4),
    "RGBA": Layout(4, "4B", np.uint8, 4),
}


def sdk_class(name):
    return KINDS[name].sdk


def factory_op(name):
    """The stand-in's name of the sensor operation that makes a stream of this class."""
    return "CZelSensorExt::" + KINDS[name].factory


def create(sensor, name):
    kind = KINDS[name]
    return getattr(sensor, kind.factory)(*kind.args)


def sensor():
    return zel.ZelSensor("")


def poll_stream(stream):
    """One frame polled from `stream`, started for it and stopped again."""
    stream.Start()
    try:
        return stream.GetFrame()
    finally:
        stream.Stop()


def poll(name, prefix="", **values):
    """One frame polled from a fresh stream of the class `name` made by a fresh sensor, after the
    stand-in's `values` are set (their keys given without `prefix`)."""
    for key, value in values.items():
        sim.set_value(prefix + key, value)
    return poll_stream(create(sensor(), name))


def poll_empty(name):
    """A frame object without a frame: polled from a fresh stream of the class `name` whose SDK
    stream gives no frame but reports success."""
    sim.empty(sdk_class(name) + "::GetFrame")
    return poll(name)


def deliver(stream, take, count=1):
    """What `take(stream, frame, error)` gives for each of the first `count` calls of the stream's
    callback: the stream (at a fast frame rate) is registered and started for them, then stopped
    and unregistered again."""
    sim.set_value("stream.fps", 400)
    taken, done = [], threading.Event()

    def receive(s, frame, error):
        if len(taken) < count:
            taken.append(take(s, frame, error))
            if len(taken) == count:
                done.set()

    stream.Register(receive)
    try:
        stream.Start()
        assert done.wait(10), f"{len(taken)} of {count} calls"
    finally:
        stream.Stop()
        stream.Register(None)
    return taken


def pattern(index, width, height, bytes_per_pixel):
    """The stand-in's pixel values of frame `index`: (index + y * width + x) mod 2^(8 * bytes)."""
    values = np.arange(width * height, dtype=np.uint64).reshape(height, width) + index
    return values % (1 << (8 * bytes_per_pixel))


def pixel_bytes(values, bytes_per_pixel):
    """Integer pixel values as their little-endian bytes: a (height, width, bytes) uint8 array."""
    shifts = 8 * np.arange(bytes_per_pixel, dtype=np.uint64)
    return ((values.astype(np.uint64)[..., None] >> shifts) & 0xFF).astype(np.uint8)


def pixel_values(frame):
    """The pixels of a frame (or of an array read from a file) as integers, whatever the bytes per
    pixel (little-endian items)."""
    raw = np.asarray(frame)
    if raw.ndim == 3:  # items of several bytes that are no machine integer
        weights = (1 << (8 * np.arange(raw.shape[2], dtype=np.uint64))).astype(np.uint64)
        return (raw.astype(np.uint64) * weights).sum(axis=2)
    return raw.astype(np.uint64)


def read_tiff(path):
    """The image of a one-image TIFF file and its description, as an independent reader finds them."""
    with tifffile.TiffFile(path) as tiff:
        assert len(tiff.pages) == 1
        page = tiff.pages[0]
        return page.asarray(), page.description


# bytes per pixel -> the element type a TIFF reader gives and the samples of one pixel
TIFF_LAYOUT = {1: (np.uint8, 1), 2: (np.uint16, 1), 3: (np.uint8, 3), 4: (np.uint32, 1)}


def check_tiff_layout(pixels, width, height, bytes_per_pixel):
    dtype, samples = TIFF_LAYOUT[bytes_per_pixel]
    assert pixels.dtype == dtype
    assert pixels.shape == ((height, width, samples) if samples > 1 else (height, width))


def histogram_regions(index, regions=2, bins=4):
    """The stand-in's histograms of frame `index`: (top-left, bottom-right, bins, accumulator) per region."""
    out = []
    for r in range(regions):
        values = [(index + r * bins + b) % 2 ** 32 for b in range(bins)]
        out.append(((10 * r, index % 65536), (10 * r + 9, (index + 9) % 65536), values, sum(values) % 2 ** 32))
    return out


def histogram_content(frame):
    """A histogram frame's regions in the form of `histogram_regions`."""
    return [((h.ROI.ROITopLeft.x, h.ROI.ROITopLeft.y), (h.ROI.ROIBottomRight.x, h.ROI.ROIBottomRight.y),
             list(h.Histogram), h.Accumulator) for h in frame.Histograms]


def check_image_content(frame, width, height):
    assert (frame.Width, frame.Height) == (width, height)
    assert np.array_equal(pixel_values(frame), pattern(frame.FrameIndex, width, height, frame.BytesPerPixel))


def check_histogram_content(frame, width, height):
    assert histogram_content(frame) == histogram_regions(frame.FrameIndex)


def check_stereo_content(frame, width, height):
    check_image_content(frame.LeftFrame, width, height)
    right = frame.RightFrame
    assert np.array_equal(pixel_values(right), pattern(frame.FrameIndex + 1000000, width, height, right.BytesPerPixel))


def check_slam_content(frame, width, height):
    assert frame.Pose4x4BodyToWorld == [frame.FrameIndex + i / 4 for i in range(16)]
    assert list(frame.DebugTrace) == [frame.FrameIndex % 128, -1, 127, -128]


def check_features_tracking_content(frame, width, height):
    assert (frame.ImageWidth, frame.ImageHeight) == (width, height)
    assert [point.X for point in frame.ParsedData] == [frame.FrameIndex + k for k in range(4)]


def check_point_cloud_content(frame, width, height):
    assert frame.NumOfPoints == 100
    n = frame.FrameIndex
    assert np.array_equal(frame.FloatData[:4], np.arange(n, n + 4, dtype=np.float32))


def check_imu_content(frame, width, height):
    n = frame.FrameIndex
    assert frame.SubIndexFrame == 2 * n
    gyro = frame.GetSensorData(zel.ImuF.EImuType.Gyroscope)
    assert (gyro.X, gyro.Y, gyro.Z) == (n + 100, n + 100.5, -(n + 100))


def check_cnnapp_content(frame, width, height):
    assert (frame.Width, frame.Height) == (0, 0)
    assert [face.FaceID for face in frame.FaceData] == ["person0", "person1"]
    assert frame.Classification.ClassID == f"class{frame.FrameIndex}"
    check_image_content(frame.Segmentation, width, height)


def check_cnn_content(frame, width, height):
    n, header = frame.FrameIndex, frame.FrameHeader
    assert (header.FrameId, header.NumOfTails, header.NetworkId) == (n, 2, 7)
    assert [tail.ElementCount for tail in header.TailHeader[:3]] == [10 + n, 20 + n, 0]
    assert frame.EngineType == zel.CnnLoadParams.ENetworkEngineType.Synopsys


# Frame class -> (a check that a delivered frame holds the stand-in's content for its index, given
# the stream's image size; a read of the content, which a frame object without a frame refuses with
# the text that follows).
FRAME_CONTENT = {
    "ImageF": (check_image_content, lambda frame: frame.Width, "Image Frame hasn't initilized"),
    "HistogramF": (check_histogram_content, lambda frame: frame.Histograms, "Histogram Frame hasn't initilized"),
    "CnnAppF": (check_cnnapp_content, lambda frame: frame.FaceData, "CnnApp Frame hasn't initilized"),
    "StereoF": (check_stereo_content, lambda frame: frame.LeftFrame, "Stereo Frame hasn't initilized"),
    "FeaturesTrackingF": (check_features_tracking_content, lambda frame: frame.ImageWidth,
                          "FeaturesTracking Frame hasn't initilized"),
    "PointCloudF": (check_point_cloud_content, lambda frame: frame.NumOfPoints,
                    "PointCloud Frame hasn't initilized"),
    "ImuF": (check_imu_content, lambda frame: frame.SubIndexFrame, "Imu Frame hasn't initilized"),
    "SlamF": (check_slam_content, lambda frame: frame.State, "Slam Frame hasn't initilized"),
    # The CNN frame's own reads report a missing frame on standard output instead (test_cnn.py):
    # its inherited reads refuse.
    "CnnF": (check_cnn_content, lambda frame: frame.Timestamp, "Frame hasn't initilized"),
}
