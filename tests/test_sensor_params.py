"""The sensor's parameters, queries and recording: what reaches the SDK and what comes back."""
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_not_initialised, sensor_op

S = zel.ZelSensor
ALL_64 = 2 ** 64 - 1
INT32_MAX = 2 ** 31 - 1
NO_SENSOR = 0x05000BBD


def calls(op):
    return [args for _, args in sim.journal(sensor_op(op))]


def regions(*boxes):
    vector = zel.VectorROIParams()
    for top, left, bottom, right in boxes:
        vector.append(zel.ROIParams(top, left, bottom, right))
    return vector


def crop():
    params = zel.CropParams()
    params.Width, params.Height, params.StartX, params.StartY = 640, 480, 16, 8
    return params


def dimensions():
    params = zel.ChannelDimensions()
    (params.BufferWidth, params.BufferHeight, params.FrameStartX, params.FrameStartY, params.FrameWidth,
     params.FrameHeight) = (1, 2, 3, 4, 5, 6)
    return params


def network():
    params = zel.CnnLoadParams()
    params.NetworkID = "faces"
    return params


def exposure(maximum):
    params = zel.AutoExposureParams()
    params.ExposureMax = maximum
    return params


AE_DEFAULTS = ["ExposureMax=0", "ExposureMin=0", "SnrTarget=0", "AlgVersion=0"]

# Every operation in every form: the call, the SDK operation, the arguments the SDK receives.
OPERATIONS = {
    "GetSensorTemperature": (lambda s: s.GetSensorTemperature(S.TemperatureSensor2), "GetSensorTemperature", ["1"]),
    "Version": (lambda s: s.Version, "GetVersion", []),
    "SensorsControlParams": (lambda s: s.SensorsControlParams, "GetSensorsControlParams", []),
    "GetSensorControlParams": (lambda s: s.GetSensorControlParams(zel.SensorControlParams(), 2),
                               "GetSensorControlParams", ["2"]),
    "SetSensorControlParams": (lambda s: s.SetSensorControlParams(zel.SensorControlParams(), 3),
                               "SetSensorControlParams", None),
    "GetAutoExposureParams(projector)": (
        lambda s: s.GetAutoExposureParams(zel.AutoExposureParams(), 2, S.ProjectorFlood),
        "GetAutoExposureParams", ["2", "1"]),
    "GetAutoExposureParams()": (lambda s: s.GetAutoExposureParams(zel.AutoExposureParams(), 2),
                                "GetAutoExposureParams", ["2", "0"]),
    "SetAutoExposureParams(projector)": (
        lambda s: s.SetAutoExposureParams(exposure(7), 1, S.ProjectorFlood),
        "SetAutoExposureParams", ["1", "1", "ExposureMax=7", "ExposureMin=0", "SnrTarget=0", "AlgVersion=0"]),
    "SetAutoExposureParams()": (lambda s: s.SetAutoExposureParams(zel.AutoExposureParams(), 1),
                                "SetAutoExposureParams", ["1", "0"] + AE_DEFAULTS),
    "LoadRegistersConfigurationFile": (lambda s: s.LoadRegistersConfigurationFile("regs.cfg"),
                                       "LoadRegistersConfigurationFile", ["regs.cfg"]),
    "GetCalibrationData(first)": (lambda s: s.GetCalibrationData(zel.CalibrationData(), 5),
                                  "GetCalibrationData", ["5", str(INT32_MAX)]),
    "GetCalibrationData(first, second)": (lambda s: s.GetCalibrationData(zel.CalibrationData(), 2 ** 32 - 1, -3),
                                          "GetCalibrationData", ["4294967295", "-3"]),
    "SetProjectorLevel": (lambda s: s.SetProjectorLevel(S.ProjectorHigh, S.ProjectorFlood),
                          "SetProjectorLevel", ["2", "1"]),
    "GetProjectorLevel": (lambda s: s.GetProjectorLevel(S.ProjectorFlood), "GetProjectorLevel", ["1"]),
    "Record(path)": (lambda s: s.Record("rec"), "Record", ["rec", "", str(ALL_64)]),
    "Record(path, options)": (lambda s: s.Record("rec", "opt"), "Record", ["rec", "opt", str(ALL_64)]),
    "Record(path, options, count)": (lambda s: s.Record("rec", "opt", 0), "Record", ["rec", "opt", "0"]),
    "Snapshot(path)": (lambda s: s.Snapshot("snap"), "Snapshot", ["snap", "", str(ALL_64)]),
    "Snapshot(path, options)": (lambda s: s.Snapshot("snap", "o"), "Snapshot", ["snap", "o", str(ALL_64)]),
    "Snapshot(path, options, count)": (lambda s: s.Snapshot("snap", "o", 3), "Snapshot", ["snap", "o", "3"]),
    "LoadCnnNetworks": (lambda s: s.LoadCnnNetworks(network()), "LoadCnnNetworks", None),
    "ReleaseCnnNetworks": (lambda s: s.ReleaseCnnNetworks(), "ReleaseCnnNetworks", []),
    "DeviceTime": (lambda s: s.DeviceTime, "GetDeviceTime", []),
    "SetChannelCropping": (lambda s: s.SetChannelCropping(2 ** 32 - 1, crop()), "SetChannelCropping",
                           ["4294967295", "Width=640", "Height=480", "StartX=16", "StartY=8"]),
    "SetChannelDimensions": (lambda s: s.SetChannelDimensions(4, dimensions()), "SetChannelDimensions",
                             ["4", "BufferWidth=1", "BufferHeight=2", "FrameStartX=3", "FrameStartY=4",
                              "FrameWidth=5", "FrameHeight=6"]),
    "SetSensorHistogramsROI": (lambda s: s.SetSensorHistogramsROI(regions((10, 20, 30, 40), (1, 2, 3, 4)), 65535),
                               "SetSensorHistogramsROI", ["65535", "20,10,40,30", "2,1,4,3"]),
    "SetSensorHistogramsROI(empty)": (lambda s: s.SetSensorHistogramsROI(zel.VectorROIParams(), 1),
                                      "SetSensorHistogramsROI", ["1"]),
    "AlternateProjectorMode": (lambda s: s.AlternateProjectorMode, "GetAlternateProjectorMode", []),
    "AlternateProjectorMode=": (
        lambda s: setattr(s, "AlternateProjectorMode", zel.AlternateProjectorMode(True, 4, 2 ** 32 - 1)),
        "SetAlternateProjectorMode", ["true", "4", "4294967295"]),
    "CalibrateImu()": (lambda s: s.CalibrateImu(), "CalibrateImu", ["", ""]),
    "CalibrateImu(first)": (lambda s: s.CalibrateImu("a"), "CalibrateImu", ["a", ""]),
    "CalibrateImu(first, second)": (lambda s: s.CalibrateImu("a", "b"), "CalibrateImu", ["a", "b"]),
    "StartNode": (lambda s: s.StartNode("node"), "StartNode", ["node"]),
    "StopNode": (lambda s: s.StopNode(""), "StopNode", [""]),
    "SetInjectResolution": (lambda s: s.SetInjectResolution("inj", zel.Point2D(1280, 2 ** 32 - 1)),
                            "SetInjectResolution", ["inj", "1280", "-1"]),
}
IDS = list(OPERATIONS)
ROWS = list(OPERATIONS.values())


@pytest.mark.parametrize("call, op, args", ROWS, ids=IDS)
def test_each_form_makes_one_sdk_call_with_the_arguments_and_defaults(sensor, call, op, args):
    call(sensor)
    journal = sim.journal()
    assert [entry[0] for entry in journal] == [sensor_op(op)]
    if args is not None:
        assert journal[0][1] == args


@pytest.mark.parametrize("call, op, args", ROWS, ids=IDS)
def test_a_refused_call_raises_the_sdk_error(sensor, call, op, args):
    sim.fail(sensor_op(op), 0x05000515, "refused by the device")
    expect_error(lambda: call(sensor), "err", 0x05000515, "refused by the device")


@pytest.mark.parametrize("call", [row[0] for row in ROWS], ids=IDS)
def test_an_empty_sensor_refuses_every_operation_without_calling_the_sdk(call):
    sensor = S("<empty>")
    sim.clear_journal()
    expect_not_initialised(lambda: call(sensor), "Sensor hasn't initilized")
    assert sim.journal() == []


def test_the_record_form_and_the_projector_form_of_auto_exposure_make_the_same_call(sensor):
    first, second = zel.AutoExposureParams(), zel.AutoExposureParams()
    sensor.GetAutoExposureParams(first, 2)
    sensor.GetAutoExposureParams(second, 2, S.ProjectorPatterns)
    sensor.SetAutoExposureParams(exposure(9), 2)
    sensor.SetAutoExposureParams(exposure(9), 2, S.ProjectorPatterns)
    get, get_patterns = calls("GetAutoExposureParams")
    put, put_patterns = calls("SetAutoExposureParams")
    assert get == get_patterns and put == put_patterns
    assert (first.ExposureMax, first.ExposureMin) == (second.ExposureMax, second.ExposureMin) == (30000, 12)


# --- values that come back ----------------------------------------------------------------------

@pytest.mark.parametrize("value", [-12.5, 0.0, 85.25])
def test_temperature_is_the_sdks_value(sensor, value):
    sim.set_value(sensor_op("GetSensorTemperature.value"), value)
    assert sensor.GetSensorTemperature(S.TemperatureSensor1) == value


@pytest.mark.parametrize("scripted, expected", [(0, 0), (2 ** 40 + 3, 2 ** 40 + 3), (-1, ALL_64)])
def test_device_time_keeps_all_64_bits(sensor, scripted, expected):
    sim.set_value(sensor_op("GetDeviceTime.value"), scripted)
    assert sensor.DeviceTime == expected


def test_projector_levels_come_from_the_sdk(sensor):
    assert sensor.GetProjectorLevel(S.ProjectorPatterns) == S.ProjectorHigh
    assert sensor.GetProjectorLevel(S.ProjectorFlood) == S.ProjectorLow
    sensor.SetProjectorLevel(S.ProjectorOff, S.ProjectorPatterns)
    level = sensor.GetProjectorLevel(S.ProjectorPatterns)
    assert level == S.ProjectorOff and isinstance(level, S.EProjectorLevel)


def test_version_is_a_new_map_of_its_own(sensor):
    sim.set_value(sensor_op("GetVersion.serial"), "AB-17")
    versions = sensor.Version
    assert type(versions) is zel.MapEntitiesIDVersion
    assert list(versions) == [zel.EEntityVersion.SerialNumber, zel.EEntityVersion.FWVersion]
    assert versions[zel.EEntityVersion.SerialNumber].VersionName == "AB-17"
    assert versions[zel.EEntityVersion.FWVersion].VersionNum == 0x01020304
    del versions[zel.EEntityVersion.SerialNumber]
    assert len(sensor.Version) == 2 and sensor.Version is not sensor.Version


def test_sensors_control_params_is_a_plain_dict_of_copies(sensor):
    params = sensor.SensorsControlParams
    assert type(params) is dict and list(params) == [0, 1, 2, 3]
    assert all(type(p) is zel.SensorControlParams for p in params.values())
    assert [p.ExposureTime for p in params.values()] == [1000, 1100, 1200, 1300]
    params[1].ExposureTime = 5
    del params[0]
    again = sensor.SensorsControlParams
    assert list(again) == [0, 1, 2, 3] and again[1].ExposureTime == 1100


def test_get_sensor_control_params_fills_the_very_object_passed(sensor):
    record = zel.SensorControlParams()
    alias = record
    sensor.GetSensorControlParams(record, 2)
    assert (alias.ExposureTime, alias.AnalogGain, alias.AutoControl) == (1200, 3.5, True)


def test_control_params_set_reach_the_sdk_whole(sensor):
    record = zel.SensorControlParams()
    record.ExposureTime, record.DigitalGain, record.AutoControl = 777, 2.0, True
    roi = zel.SensorControlROIParams()
    roi.UseROI, roi.ROITopLeft, roi.ROIBottomRight = True, zel.Point2D(1, 2), zel.Point2D(3, 4)
    record.SetRoiParams(roi)
    sensor.SetSensorControlParams(record, 1)
    assert calls("SetSensorControlParams") == [
        ["1", "ExposureTime=777", "DigitalGain=2", "AnalogGain=0", "AutoControl=true", "ROI=true:1,2,3,4"]]
    back = zel.SensorControlParams()
    sensor.GetSensorControlParams(back, 1)
    assert (back.ExposureTime, back.GetRoiParams().ROIBottomRight.y) == (777, 4)


def test_a_refused_fill_keeps_what_the_record_held(sensor):
    record = zel.SensorControlParams()
    record.ExposureTime = 42
    expect_error(lambda: sensor.GetSensorControlParams(record, 9), "err", NO_SENSOR)
    assert record.ExposureTime == 42


def test_python_subclasses_of_the_records_are_filled_too(sensor):
    class Mine(zel.AutoExposureParams):
        pass

    record = Mine()
    sensor.GetAutoExposureParams(record, 1, S.ProjectorFlood)
    assert record.ExposureMin == 11


# --- the alternate projector mode ---------------------------------------------------------------

def test_alternate_projector_mode_is_a_copy_until_assigned_back(sensor):
    mode = sensor.AlternateProjectorMode
    assert (mode.AlternateModeEnable, mode.NumFramesPattern, mode.NumFramesFlood) == (False, 1, 1)
    mode.AlternateModeEnable, mode.NumFramesPattern = True, 5
    assert calls("SetAlternateProjectorMode") == []
    assert sensor.AlternateProjectorMode.NumFramesPattern == 1
    sensor.AlternateProjectorMode = mode
    assert calls("SetAlternateProjectorMode") == [["true", "5", "1"]]
    again = sensor.AlternateProjectorMode
    assert (again.AlternateModeEnable, again.NumFramesPattern, again.NumFramesFlood) == (True, 5, 1)
    assert again is not mode


def test_a_refused_assignment_raises_from_the_assignment(sensor):
    sim.fail(sensor_op("SetAlternateProjectorMode"), 0x05001388, "no alternate mode")
    with pytest.raises(RuntimeError, match="no alternate mode"):
        sensor.AlternateProjectorMode = zel.AlternateProjectorMode(True, 1, 1)


# --- arguments Python cannot pass ---------------------------------------------------------------

BAD_ARGUMENTS = {
    "sensor id above 16 bits": lambda s: s.GetSensorControlParams(zel.SensorControlParams(), 65536),
    "negative sensor id": lambda s: s.SetSensorControlParams(zel.SensorControlParams(), -1),
    "base record for a Get": lambda s: s.GetSensorControlParams(zel.ExposureParams(), 1),
    "other record": lambda s: s.SetAutoExposureParams(zel.CropParams(), 1),
    "first selector above 32 bits": lambda s: s.GetCalibrationData(zel.CalibrationData(), 2 ** 32),
    "second selector above int32": lambda s: s.GetCalibrationData(zel.CalibrationData(), 0, 2 ** 31),
    "calibration without selector": lambda s: s.GetCalibrationData(zel.CalibrationData()),
    "count above 64 bits": lambda s: s.Record("a", "b", 2 ** 64),
    "negative count": lambda s: s.Snapshot("a", "b", -1),
    "channel above 32 bits": lambda s: s.SetChannelCropping(2 ** 32, zel.CropParams()),
    "list for the region vector": lambda s: s.SetSensorHistogramsROI([zel.ROIParams()], 1),
    "None for a text": lambda s: s.StartNode(None),
    "three texts": lambda s: s.CalibrateImu("a", "b", "c"),
    "tuple for a point": lambda s: s.SetInjectResolution("a", (1, 2)),
    "number for a level": lambda s: s.SetProjectorLevel(1, S.ProjectorFlood),
}


@pytest.mark.parametrize("call", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_arguments_of_the_wrong_type_or_range_are_type_errors(sensor, call):
    with pytest.raises(TypeError):
        call(sensor)
    assert sim.journal() == []


def test_extreme_values_in_range_are_passed_unchanged(sensor):
    sensor.GetCalibrationData(zel.CalibrationData(), 0, -(2 ** 31))
    sensor.Record("a", "b", ALL_64)
    sensor.GetAutoExposureParams(zel.AutoExposureParams(), 0)
    assert calls("GetCalibrationData") == [["0", str(-(2 ** 31))]]
    assert calls("Record") == [["a", "b", str(ALL_64)]]
