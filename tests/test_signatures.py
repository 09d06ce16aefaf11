"""The signatures Python shows for the sensor's stream factories and inject operations: argument
names, defaults and types as help() and __doc__ render them."""
import re

import pytest

import ZelStreamsPyth as zel

SELF = "self: ZelStreamsPyth.ZelSensor"
_NUMBERED = re.compile(r"^\d+\. ")


def signatures(name):
    """The signature lines of a "ZelSensor" method, one per form, in the order they are tried."""
    lines = getattr(zel.ZelSensor, name).__doc__.splitlines()
    if lines[:2] == [name + "(*args, **kwargs)", "Overloaded function."]:
        return [_NUMBERED.sub("", line) for line in lines if _NUMBERED.match(line)]
    return lines[:1]


# factory, its one named argument with its default, the stream class it returns
DEFAULTED_FACTORIES = [
    ("CreateDepthStream", "iChannelID: int = 4294967295", "DepthS"),
    ("CreateStereoStream", "iChannelID: int = 4294967295", "StereoS"),
    ("CreateImuStream", "iChannelID: int = 4294967295", "ImuS"),
    ("CreateSlamStream", "iChannelID: int = 4294967295", "SlamS"),
    ("CreateFeaturesTrackingStream", "iStreamerName: str = ''", "FeaturesTrackingS"),
    ("CreatePointCloudStream", "iChannelID: int = 4294967295", "PointCloudS"),
    ("CreateCnnStream", "iStreamerName: str = ''", "CnnS"),
    ("CreateInjectionStream", "iStreamerName: str = ''", "InjectionS"),
]


@pytest.mark.parametrize("name, argument, result", DEFAULTED_FACTORIES, ids=[n for n, _, _ in DEFAULTED_FACTORIES])
def test_factories_show_their_named_argument_and_its_default(name, argument, result):
    assert signatures(name) == [f"{name}({SELF}, {argument}) -> ZelStreamsPyth.{result}"]


# factory, the arguments of each form in the order they are tried (positional, no defaults)
POSITIONAL_FACTORIES = [
    ("CreateImageStream", ["", ", arg0: int", ", arg0: str"], "ImageS"),
    ("CreateHistogramStream", [", arg0: int"], "HistogramS"),
    ("CreateCnnAppStream", ["", ", arg0: int", ", arg0: int, arg1: str", ", arg0: str"], "CnnAppS"),
]


@pytest.mark.parametrize("name, forms, result", POSITIONAL_FACTORIES, ids=[n for n, _, _ in POSITIONAL_FACTORIES])
def test_factories_with_several_forms_take_positional_arguments_without_defaults(name, forms, result):
    assert signatures(name) == [f"{name}({SELF}{arguments}) -> ZelStreamsPyth.{result}" for arguments in forms]


# inject operation, the frame class it fills
INJECTS = [
    ("InjectStereoImage2DepthStream", "ImageF"),
    ("InjectStereoImage2StereoStream", "StereoF"),
    ("InjectTrackingImage2TrackingStream", "ImageF"),
    ("InjectTrackingImage2FeaturesTrackingStream", "FeaturesTrackingF"),
]


@pytest.mark.parametrize("name, frame", INJECTS, ids=[n for n, _ in INJECTS])
def test_inject_operations_show_the_file_form_then_the_byte_array_form(name, frame):
    frame = "ZelStreamsPyth." + frame
    assert signatures(name) == [
        f"{name}({SELF}, arg0: str, arg1: {frame}) -> None",
        f"{name}({SELF}, arg0: int, arg1: int, arg2: int, arg3: numpy.ndarray[numpy.uint8], arg4: {frame}) -> None",
    ]
