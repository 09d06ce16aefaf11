"""The CNN application kind: the stream's own operations and out-values, the "CnnAppF" frame's
results and its records. The shared operations, polling and callbacks are covered with the other
kinds (test_streams.py, test_callbacks.py)."""
import gc

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_invalid_frame
from own_operations import own_operation_tests
from stream_kinds import check_image_content, poll, poll_empty, sensor

FRAME_TEXT = "CnnApp Frame hasn't initilized"
OP = "CCnnAppStream::"
F = zel.CnnAppF


def grab(**values):
    """One frame polled from a fresh stream (small images), after setting the stand-in's values."""
    return poll("CnnAppS", **{"frame.width": 8, "frame.height": 4, **values})


# --- the stream's own operations -----------------------------------------------------------------

# Every own operation: (id, call, the stand-in's operation, its journal arguments).
OWN = [
    ("Init", lambda s: s.Init(F.EOutputType.Segmentation), "Init", ["1"]),
    ("Init(Unknown)", lambda s: s.Init(F.Unknown), "Init", ["-1"]),
    ("Start(1)", lambda s: s.Start("net"), "Start", ["net", ""]),
    ("Start(2)", lambda s: s.Start("net", "opts"), "Start", ["net", "opts"]),
    ("EnrollPerson(1)", lambda s: s.EnrollPerson("ann"), "EnrollPerson", ["ann", ""]),
    ("EnrollPerson(2)", lambda s: s.EnrollPerson("ann", "again"), "EnrollPerson", ["ann", "again"]),
    ("DeletePerson", lambda s: s.DeletePerson("ann"), "DeletePerson", ["ann"]),
    ("SegmentationLabels", lambda s: s.SegmentationLabels, "GetSegmentationLabels", []),
    ("ListOfFaces", lambda s: s.ListOfFaces, "GetListOfFaces", []),
    ("ImageChannel", lambda s: s.ImageChannel, "GetImageChannel", []),
]
globals().update(own_operation_tests("CnnAppS", OWN))


def test_own_init_and_start_forms_are_overloads_of_the_shared_ones():
    stream = sensor().CreateCnnAppStream()
    stream.Init()
    stream.Init(F.EnrollFace)
    stream.Start()
    stream.Start("net")
    assert [(op, args) for op, args in sim.journal(OP) if not op.endswith("State")] == [
        (OP + "Init", []), (OP + "Init", ["5"]), (OP + "Start", ["", ""]), (OP + "Start", ["net", ""])]
    for bad in (lambda: stream.Init(3), lambda: stream.Start(1), lambda: stream.EnrollPerson()):
        with pytest.raises(TypeError):
            bad()


def test_segmentation_labels_are_a_new_map_each_time():
    stream = sensor().CreateCnnAppStream()
    labels = stream.SegmentationLabels
    assert type(labels) is zel.MapUintString and dict(labels.items()) == {0: "background", 1: "person"}
    labels[7] = "mine"
    sim.set_value(OP + "GetSegmentationLabels.labels", "3=car;4294967295=edge")
    assert dict(stream.SegmentationLabels.items()) == {3: "car", 4294967295: "edge"}
    sim.set_value(OP + "GetSegmentationLabels.labels", "")
    assert len(stream.SegmentationLabels) == 0


def test_enrolled_persons_are_listed_by_the_sdk():
    stream = sensor().CreateCnnAppStream()
    faces = stream.ListOfFaces
    assert type(faces) is zel.VectorString and len(faces) == 0
    stream.EnrollPerson("ann")
    stream.EnrollPerson("bob", "profile")
    stream.DeletePerson("ann")
    assert list(stream.ListOfFaces) == ["bob"] and len(faces) == 0
    sim.set_value(OP + "GetListOfFaces.faces", "x;y;z")
    assert list(stream.ListOfFaces) == ["x", "y", "z"]


@pytest.mark.parametrize("scripted, expected", [(None, 2), (0, 0), (17, 17), (-1, 4294967295)],
                         ids=["stream-channel", "zero", "other", "left-unwritten"])
def test_image_channel(scripted, expected):
    if scripted is not None:
        sim.set_value(OP + "GetImageChannel.channel", scripted)
    assert sensor().CreateCnnAppStream(2, "net").ImageChannel == expected


# --- the frame ---------------------------------------------------------------------------------

def test_face_data_copies_every_face_in_order():
    frame = grab(**{"cnnapp.faces": 3})
    n = frame.FrameIndex
    faces = frame.FaceData
    assert type(faces) is zel.VectorRecognizedFaces and len(faces) == 3
    for i, face in enumerate(faces):
        assert type(face) is zel.RecognizedFace
        assert (face.FaceID, face.Confidence) == (f"person{i}", 0.5 + i / 8)
        assert (face.ClosedRectTopLeft.X, face.ClosedRectTopLeft.Y) == (10 * i, n)
        assert (face.ClosedRectSize.X, face.ClosedRectSize.Y) == (32, 48)
        assert type(face.ClosedRectTopLeft) is zel.Point2DFloat
        assert (int(face.PoseH), int(face.PoseV)) == (i % 6, (i + 1) % 6)
        assert type(face.PoseH) is F.EFacePose
        landmarks = face.Landmarks
        assert type(landmarks) is list and all(type(p) is zel.Point2D for p in landmarks)
        assert [(p.x, p.y) for p in landmarks] == [(100 * i + k, n + k) for k in range(5)]


def test_object_data_copies_every_object_in_order():
    frame = grab(**{"cnnapp.objects": 3})
    objects = frame.ObjectData
    assert type(objects) is zel.VectorDetectedObject
    assert [(o.ClassID, o.Confidence, o.ClosedRectTopLeft.X, o.ClosedRectTopLeft.Y, o.ClosedRectSize.X,
             o.ClosedRectSize.Y) for o in objects] == [
        (f"class{i}", 0.25 + i / 8, 20 * i, frame.FrameIndex, 16, 8) for i in range(3)]
    assert not hasattr(objects[0], "Position")


def test_classification_output_type_and_size():
    frame = grab(**{"cnnapp.class": "cat", "cnnapp.output": 7})
    classification = frame.Classification
    assert type(classification) is zel.ClassificationData
    assert (classification.ClassID, classification.Confidence) == ("cat", 0.75)
    with pytest.raises(AttributeError):
        classification.ClassID = "dog"
    assert frame.OutputType == F.ObjectDetectionYoloV7 and type(frame.OutputType) is F.EOutputType
    assert (frame.Width, frame.Height) == (0, 0)


@pytest.mark.parametrize("code, text, expected", [
    (0, None, "Success"),
    (0x05000123, "already enrolled", "already enrolled"),
    (0x0500000C, None, "Service should be initialized for requested operation"),
], ids=["success", "own-text", "library-text"])
def test_enrollment_status_is_a_value_not_an_exception(code, text, expected):
    values = {"cnnapp.enrollment.code": code}
    if text is not None:
        values["cnnapp.enrollment.text"] = text
    status = grab(**values).EnrollmentStatus
    assert type(status) is zel.ZelError
    assert (int(status.code), status.description) == (code, expected)


def test_results_are_independent_copies_that_outlive_the_frame():
    frame = grab()
    first, second = frame.FaceData, frame.FaceData
    assert first is not second
    first.clear()
    assert len(second) == 2 and len(frame.FaceData) == 2
    face, obj, classification = second[1], frame.ObjectData[0], frame.Classification
    del frame, first, second
    gc.collect()
    assert sim.live("frame") == 0
    assert (face.FaceID, obj.ClassID, classification.Confidence) == ("person1", "class0", 0.75)


def test_a_viewed_result_is_not_moved_or_freed_under_its_view():
    frame = grab()
    for results in (frame.FaceData, frame.ObjectData):
        element = results[1]
        with pytest.raises(BufferError):
            del results[0]
        assert len(results) == 2 and element.Confidence == results[1].Confidence
        del element
        del results[0]
        assert len(results) == 1


def test_segmentation_image_shares_the_sdk_image_and_keeps_it_alive():
    frame = grab(**{"frame.width": 16, "frame.height": 6})
    image = frame.Segmentation
    assert type(image) is zel.ImageF and image is not frame.Segmentation
    check_image_content(image, 16, 6)
    assert image.Format == zel.EImageFormat.Y and image.FrameIndex == frame.FrameIndex
    pixels = np.asarray(image)
    pixels[2, 3] = 250
    assert np.asarray(frame.Segmentation)[2, 3] == 250  # the same pixels, not a copy
    del frame, image
    gc.collect()
    assert sim.live("frame") == 1  # the segmentation image, held by the array
    assert pixels[2, 3] == 250
    del pixels
    gc.collect()
    assert sim.live("frame") == 0


def test_frame_without_segmentation_gives_an_image_object_without_image():
    image = grab(**{"cnnapp.segmentation": 0}).Segmentation
    assert type(image) is zel.ImageF
    expect_invalid_frame(lambda: image.Width, "Image Frame hasn't initilized")
    expect_invalid_frame(lambda: image.FrameIndex, "Frame hasn't initilized")


def test_missing_result_lists_and_record_read_as_empty():
    frame = grab(**{"cnnapp.null": "faces,objects,classification"})
    assert type(frame.FaceData) is zel.VectorRecognizedFaces and len(frame.FaceData) == 0
    assert type(frame.ObjectData) is zel.VectorDetectedObject and len(frame.ObjectData) == 0
    assert (frame.Classification.ClassID, frame.Classification.Confidence) == ("", 0.0)


def test_frame_without_results_gives_empty_lists():
    frame = grab(**{"cnnapp.faces": 0, "cnnapp.objects": 0})
    assert len(frame.FaceData) == 0 and len(frame.ObjectData) == 0


FRAME_PROPERTIES = ["FaceData", "ObjectData", "Classification", "Segmentation", "OutputType", "EnrollmentStatus",
                    "Width", "Height"]


@pytest.mark.parametrize("prop", FRAME_PROPERTIES)
def test_frame_without_frame_refuses_every_result(prop):
    for frame in (zel.CnnAppF(), poll_empty("CnnAppS")):
        parts = expect_invalid_frame(lambda: getattr(frame, prop), FRAME_TEXT)
        assert parts["file"] == "src/CnnAppStreamPy.cpp"


@pytest.mark.parametrize("prop", FRAME_PROPERTIES)
def test_frame_results_are_read_only(prop):
    with pytest.raises(AttributeError):
        setattr(grab(), prop, None)


@pytest.mark.parametrize("cls", ["RecognizedFace", "DetectedObject", "ClassificationData"])
def test_python_cannot_make_result_records(cls):
    with pytest.raises(TypeError):
        getattr(zel, cls)()


def test_output_values_named_like_results_give_way_to_the_results():
    assert int(F.ObjectDetection) == 0 and int(F.EOutputType.Segmentation) == 1
    assert isinstance(F.Segmentation, property) and isinstance(F.Classification, property)
