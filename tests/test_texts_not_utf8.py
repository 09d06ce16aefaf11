"""Texts that reach Python from the SDK or from a caller's bytes and are not UTF-8: exception
messages, the error value's description, text results and the log. Each keeps its format, the bytes
that are not UTF-8 read as Python's errors="backslashreplace" shows them, and reading never raises."""
import pathlib

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import parse_error, sensor_op
from stream_kinds import DELIVERING, KINDS, create, poll_stream, sdk_class, sensor

# UTF-8 ("café"), then Latin-1 bytes; and a file name that cannot be read, in Latin-1.
TEXT = b"caf\xc3\xa9 / caf\xe9 refus\xe9"
MISSING = b"/nonexistent/caf\xe9.tif"
REFUSED = 0x05000777
FILE_OPEN_FAILED = 0x0500000A
INJECT_OPS = [("InjectStereoImage2DepthStream", zel.ImageF), ("InjectStereoImage2StereoStream", zel.StereoF),
              ("InjectTrackingImage2TrackingStream", zel.ImageF),
              ("InjectTrackingImage2FeaturesTrackingStream", zel.FeaturesTrackingF)]


def shown(raw):
    """How Python shows `raw`: decoded as UTF-8, every other byte as a backslash escape."""
    return raw.decode("utf-8", "backslashreplace")


def refused_get_frame(name, text):
    def call():
        sim.fail(sdk_class(name) + "::GetFrame", REFUSED, text)
        poll_stream(create(sensor(), name))
    return call


# (the failing call, the name and code of the error, the additional log as the exception built it
# (bytes), the source file that raised it)
FAILURES = [
    pytest.param(lambda: sensor().CreateInjectionStream().InjectFrame(MISSING, 0), "ZelDev::eGeneralException",
                 0x05000001, b"ZelCommon::CTiffFile::ReadHeader file " + MISSING, "src/InjectionStreamPy.cpp",
                 id="InjectionS.InjectFrame"),
    *[pytest.param(lambda op=op, frame=frame: getattr(sensor(), op)(MISSING, frame()), "err", FILE_OPEN_FAILED,
                   b"Cannot read the image file " + MISSING, "src/ZelSensorPy.cpp", id="ZelSensor." + op)
      for op, frame in INJECT_OPS],
    *[pytest.param(refused_get_frame(name, TEXT), "err", REFUSED, TEXT, None, id=name + ".GetFrame")
      for name in DELIVERING],
    # A UTF-8 text beyond ASCII comes out exactly as it went in.
    pytest.param(refused_get_frame("DepthS", "café ✓"), "err", REFUSED, "café ✓".encode(), None,
                 id="DepthS.GetFrame-utf8"),
    # The scripting extension raises the module's exception as the module does.
    pytest.param(lambda: sim.raise_exception(REFUSED, "err", TEXT), "err", REFUSED, TEXT,
                 "sim/control/ZelSimControl.cpp", id="raise_exception"),
    pytest.param(lambda: sim.raise_exception(REFUSED, "err", TEXT, formatted=True), "err", REFUSED, TEXT,
                 "sim/control/ZelSimControl.cpp", id="raise_exception-formatted"),
]


@pytest.mark.parametrize("call, name, code, log, source", FAILURES)
def test_a_failure_keeps_its_message_and_its_log_record_keeps_the_bytes(call, name, code, log, source):
    with pytest.raises(RuntimeError) as info:
        call()
    message = str(info.value)
    parts = parse_error(message)
    assert (parts["name"], parts["code"], parts["log"]) == (name, code, shown(log)), message
    if source is not None:
        assert parts["file"] == source

    # log_records reads the record back as the message; the log file itself holds the bytes.
    assert sim.log_records() == [(4, "ZelDev-Streams", message)]
    record = pathlib.Path(sim.log_path()).read_bytes()
    assert record.endswith(b'Additional Log: "' + log + b'"\n')
    assert shown(record) == f"4\tZelDev-Streams\t{message}\n"


def read_label(raw):
    sim.set_value("CCnnAppStream::GetSegmentationLabels.labels", b"3=" + raw)
    return dict(sensor().CreateCnnAppStream().SegmentationLabels.items())[3]


def read_face(raw):
    sim.set_value("CCnnAppStream::GetListOfFaces.faces", raw)
    return list(sensor().CreateCnnAppStream().ListOfFaces)[0]


def read_serial(raw):
    sim.set_value(sensor_op("GetVersion.serial"), raw)
    return sensor().Version[zel.EEntityVersion.SerialNumber].VersionName


def read_calibration_version(raw):
    sim.set_value("calibration.version", raw)
    data = zel.CalibrationData()
    zel.ZelSensor("sim").GetCalibrationData(data, 0)
    return data.Version


def read_field(raw):
    params = zel.CnnLoadParams()
    params.NetworkID = raw
    return params.NetworkID


def read_map_value(raw):
    labels = zel.MapUintString()
    labels[1] = raw
    return labels[1]


def read_journal(raw):
    sim.set_journaling(True)
    with pytest.raises(RuntimeError):
        sensor().InjectStereoImage2DepthStream(raw, zel.ImageF())
    return sim.journal(sensor_op("InjectStereoImage2DepthStream"))[0][1][1]


# (how the text is read back, given the bytes it came from; how it reads for the bytes `raw`)
TEXTS = [
    pytest.param(lambda raw: zel.ZelError(zel.EErrorCode.General, raw).description, shown, id="ZelError.description"),
    pytest.param(read_field, shown, id="record-field"),
    *[pytest.param(lambda raw, kind=kind: getattr(sensor(), KINDS[kind].factory)(raw).ChannelID, shown,
                   id=kind + ".ChannelID") for kind in ("FeaturesTrackingS", "CnnS")],
    pytest.param(read_label, shown, id="CnnAppS.SegmentationLabels"),
    pytest.param(read_face, shown, id="CnnAppS.ListOfFaces"),
    pytest.param(read_serial, shown, id="ZelSensor.Version"),
    pytest.param(read_calibration_version, shown, id="CalibrationData.Version"),
    pytest.param(lambda raw: zel.VectorString([raw])[0], shown, id="VectorString-element"),
    pytest.param(lambda raw: repr(zel.VectorString([raw])), lambda raw: f"VectorString[{shown(raw)}]",
                 id="VectorString-repr"),
    pytest.param(read_map_value, shown, id="MapUintString-value"),
    pytest.param(read_journal, shown, id="ZelSimControl.journal"),
]


@pytest.mark.parametrize("read, expected", TEXTS)
@pytest.mark.parametrize("raw", [TEXT, b"\xff", "café ✓".encode()], ids=["latin1", "lone-byte", "utf8"])
def test_a_text_reads_with_the_bytes_shown_escaped(read, expected, raw):
    assert read(raw) == expected(raw)


def test_bytes_that_are_not_utf8_read_as_backslash_escapes():
    # The form itself, spelled out once.
    assert zel.ZelError(zel.EErrorCode.General, TEXT).description == "café / caf\\xe9 refus\\xe9"
