"""The types that signatures name: every class of the module is registered before any member, so a
signature names the Python class of each of its types, wherever that class stands in the module.
Only types without a Python class are spelled the C++ way."""
import pydoc
import re

import pytest

import ZelStreamsPyth as zel
from public_surface import accessors, classes

# The SDK's own types that have no Python class: the handles and records that the constructors of
# wrappers take (no Python value converts to them), the SDK's point in "SlamMapPair"'s constructor,
# and the module's 16-bit point, the element of "VectorPCL3DShort>".
WITHOUT_PYTHON_CLASS = {
    *(f"ZelDev::{name}" for name in (
        "CDepthStream", "CImageStream", "CStereoImageStream", "CImuStream", "CFeaturesTrackingStream",
        "CSlamStream", "CPointCloudStream", "CHistogramStream", "CCnnAppStream", "CCnnStream", "CInjectionStream",
        "CImageFrame", "CStereoImageFrame", "CImuFrame", "CFeaturesTrackingFrame", "CSlamFrame",
        "CHistogramFrame", "CCnnAppFrame", "CCnnFrame",
        "CCnnAppFrame::CRecognizedFace", "CCnnAppFrame::CDetectedObject", "CCnnFrame::CCnnFrameHdr",
        "FeaturesTracking::CParsedData", "FeaturesTracking::CProcessedData", "CHwInformation", "CSlamMap",
        "CPoint<float, 3ul, ZelDev::DefaultLessFunctor<float> >",
    )),
    "CPoint3DPy<short, LessFunctorShort>",
}

# A C++ type as the binding library spells one it has no Python class for: a qualified name, a
# template, or one of the module's wrapper classes (C...Py), with its template arguments.
_CPP_TYPE = re.compile(r"\b(?:\w+::)*\w+<(?:[^<>()]|<[^<>()]*>)*>|\b(?:\w+::)+\w+|\bC\w*Py\b")


def docstrings():
    """(label, docstring) of every class of the module and of every function that a class holds."""
    for path, cls in classes():
        yield path, cls.__doc__ or ""
        for label, function in accessors(cls):
            yield f"{path}.{label}", function.__doc__ or ""


def test_no_docstring_spells_a_cpp_type_that_has_a_python_class():
    spelled = {}
    for label, doc in docstrings():
        for name in _CPP_TYPE.findall(doc):
            spelled.setdefault(name, label)
    assert {name: label for name, label in spelled.items() if name not in WITHOUT_PYTHON_CLASS} == {}


# (function, the text its signature must hold): types whose Python class is registered after the
# class whose member names them, or that are elements of containers (registered ahead of every class).
NAMED = [
    (lambda: zel.SlamMap.at, "at(self: ZelStreamsPyth.SlamMap, arg0: int) -> ZelStreamsPyth.Point3DFloat"),
    (lambda: zel.ImuF.GetSensorData,
     "GetSensorData(self: ZelStreamsPyth.ImuF, arg0: ZelStreamsPyth.ImuF.EImuType) -> ZelStreamsPyth.Point3DFloat"),
    (lambda: zel.SlamMapPair.second.fget, "-> ZelStreamsPyth.Point3DFloat"),
    (lambda: zel.HistogramROI.ROI.fget, "-> ZelStreamsPyth.ROIParams"),
    (lambda: zel.PointCloudF.ExposureParams.fget, "-> dict[int, ZelStreamsPyth.ExposureParams]"),
    (lambda: zel.RecognizedFace.PoseH.fget, "-> ZelStreamsPyth.CnnAppF.EFacePose"),
    (lambda: zel.RecognizedFace.Landmarks.fget, "-> Annotated[list[ZelStreamsPyth.Point2D], FixedSize(5)]"),
    (lambda: zel.DetectedObject.ClosedRectSize.fget, "-> ZelStreamsPyth.Point2DFloat"),
    (lambda: zel.FeaturesTrackingF.OutputType.fget, "-> ZelStreamsPyth.FeaturesTrackingS.EOutputType"),
    (lambda: zel.SlamTransformationsParams.CameraSystem.fset, "arg0: ZelStreamsPyth.SlamS.ECoordinateSystem) -> None"),
    (lambda: zel.MapImuTypePoint3D.__getitem__,
     "arg0: ZelStreamsPyth.ImuF.EImuType) -> ZelStreamsPyth.Point3DFloat"),
    (lambda: zel.MapEntitiesIDVersion.__getitem__,
     "arg0: ZelStreamsPyth.EEntityVersion.EEntityVersionID) -> ZelStreamsPyth.EEntityVersion"),
    (lambda: zel.MapIntCalibrationOneSensor.__getitem__, "arg0: int) -> ZelStreamsPyth.CalibrOneSensorData"),
    (lambda: zel.MapUintChannelControl.__setitem__, "arg1: ZelStreamsPyth.ChannelControlParams) -> None"),
    (lambda: zel.VectorROIParams.append, "x: ZelStreamsPyth.ROIParams) -> None"),
    (lambda: zel.VectorPCL3DFloatRGB.pop, "-> ZelStreamsPyth.Point3DRGB"),
    (lambda: zel.VectorFeaturesTrackingProcessedData.__iter__,
     "-> Iterator[ZelStreamsPyth.FeaturesTrackingProcessedData]"),
    (lambda: zel.VectorImageFormat.count, "x: ZelStreamsPyth.EImageFormat.EImageFormat) -> int"),
]


@pytest.mark.parametrize("function, text", NAMED, ids=[text for _, text in NAMED])
def test_signatures_name_the_python_classes_of_their_types(function, text):
    assert text in function().__doc__


@pytest.mark.parametrize("function", [lambda: zel.SlamMap.at, lambda: zel.ImuF.GetSensorData],
                         ids=["SlamMap.at", "ImuF.GetSensorData"])
def test_help_shows_the_point_class_by_its_python_name(function):
    text = pydoc.render_doc(function(), renderer=pydoc.plaintext)
    assert "-> ZelStreamsPyth.Point3DFloat" in text
    assert "CPoint3DPy" not in text
