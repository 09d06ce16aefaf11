"""The eleven stream classes, how the sensor makes each, and the stand-in's frame pattern."""
import numpy as np

import ZelStreamsPyth as zel

# Python class -> (SDK stream class of the stand-in's journal, the sensor's factory).
KINDS = {
    "PointCloudS": ("CPointCloudStream", "CreatePointCloudStream", ()),
    "HistogramS": ("CHistogramStream", "CreateHistogramStream", (0,)),
    "DepthS": ("CDepthStream", "CreateDepthStream", ()),
    "ImageS": ("CImageStream", "CreateImageStream", ()),
    "StereoS": ("CStereoImageStream", "CreateStereoStream", ()),
    "SlamS": ("CSlamStream", "CreateSlamStream", ()),
    "FeaturesTrackingS": ("CFeaturesTrackingStream", "CreateFeaturesTrackingStream", ()),
    "ImuS": ("CImuStream", "CreateImuStream", ()),
    "InjectionS": ("CInjectionStream", "CreateInjectionStream", ()),
    "CnnAppS": ("CCnnAppStream", "CreateCnnAppStream", ()),
    "CnnS": ("CCnnStream", "CreateCnnStream", ()),
}

# The kinds that deliver frames, with the Python frame class their "GetFrame" returns (the
# kinds whose frame class is not there yet deliver frames but have no "GetFrame" yet).
FRAME_CLASSES = {"DepthS": "ImageF", "ImageS": "ImageF", "PointCloudS": "PointCloudF", "ImuS": "ImuF"}
# Frame class -> (one of its own properties, what it raises when the object holds no frame).
FRAME_OWN = {
    "ImageF": ("Width", "Image Frame hasn't initilized"),
    "PointCloudF": ("NumOfPoints", "PointCloud Frame hasn't initilized"),
    "ImuF": ("SubIndexFrame", "Imu Frame hasn't initilized"),
}
DELIVERING = [name for name in KINDS if name != "InjectionS"]

# The kinds without an "Init" that takes no argument.
OWN_INIT_ONLY = {"DepthS", "PointCloudS"}

# SDK image format number -> (bytes per pixel, buffer format text, numpy element type).
FORMATS = {
    101: (1, "B", np.uint8),    # Y
    1: (2, "H", np.uint16),     # Depth
    3: (4, "I", np.uint32),     # BGRA
    13: (3, "3B", np.uint8),    # RGB: three bytes per item
}


def sdk_class(name):
    return KINDS[name][0]


def factory_op(name):
    """The stand-in's name of the sensor operation that makes a stream of this class."""
    return "CZelSensorExt::" + KINDS[name][1]


def create(sensor, name):
    _, factory, args = KINDS[name]
    return getattr(sensor, factory)(*args)


def pattern(index, width, height, bytes_per_pixel):
    """The stand-in's pixel values of frame `index`: (index + y * width + x) mod 2^(8 * bytes)."""
    values = np.arange(width * height, dtype=np.uint64).reshape(height, width) + index
    return values % (1 << (8 * bytes_per_pixel))


def pixel_values(frame):
    """The frame's pixels as integers, whatever its bytes per pixel (little-endian items)."""
    raw = np.asarray(frame)
    if raw.ndim == 3:  # items of several bytes that are no machine integer
        weights = (1 << (8 * np.arange(raw.shape[2], dtype=np.uint64))).astype(np.uint64)
        return (raw.astype(np.uint64) * weights).sum(axis=2)
    return raw.astype(np.uint64)


def sensor():
    return zel.ZelSensor("")
