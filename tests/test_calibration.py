"""The calibration records: a read-only tree copied from the SDK's calibration record."""
import gc

import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error

CLASSES = [
    "CalibrIntrinsicData", "CalibrExtrinsicData", "CalibrCameraData", "CalibrOneSensorData",
    "CalibrImuIntrinsicData", "CalibrImuTemperatureData", "CalibrImuData", "CalibrationData",
]
ZERO3 = [0.0, 0.0, 0.0]
ZERO33 = [ZERO3] * 3


def fill(data, **values):
    """Has a sensor fill `data` from the stand-in's calibration, shaped by `values`."""
    for key, value in values.items():
        sim.set_value("calibration." + key.replace("_", "."), value)
    zel.ZelSensor("sim").GetCalibrationData(data, 0)
    return data


def filled(**values):
    """A new CalibrationData filled by a sensor, shaped by `values`."""
    return fill(zel.CalibrationData(), **values)


def walk(obj, path):
    for name in path.split("."):
        obj = getattr(obj, name)
    return obj


def approx(value):
    if isinstance(value, list):
        return [approx(v) for v in value]
    return pytest.approx(value) if isinstance(value, float) else value


def as_plain(value):
    """Lists and VectorDouble as nested Python lists, anything else as it is."""
    if isinstance(value, (list, zel.VectorDouble)):
        return [as_plain(v) for v in value]
    return value


# --- the classes --------------------------------------------------------------------------------

def test_every_class_is_made_without_arguments_and_has_no_python_base():
    for name in CLASSES:
        cls = getattr(zel, name)
        assert cls.__bases__[0].__name__ == "pybind11_object", name
        cls()
        with pytest.raises(TypeError):
            cls(cls())


def test_camera_model_enumeration_lives_in_the_intrinsic_record():
    enum = zel.CalibrIntrinsicData.ECameraModel
    assert [(name, int(value)) for name, value in enum.__members__.items()] == [
        ("FTanThetha", 1), ("FThetha", 7), ("Spline", 0), ("FThethaExt", 10), ("EquiDistance", 31)]
    assert zel.CalibrIntrinsicData.FThethaExt == enum.FThethaExt


# class, attribute path, what a record made without arguments reports
DEFAULTS = [
    ("CalibrIntrinsicData", "Valid", False),
    ("CalibrIntrinsicData", "FocalLength", [0.0, 0.0]),
    ("CalibrIntrinsicData", "OpticalCenter", [0.0, 0.0]),
    ("CalibrIntrinsicData", "LensDistortion", []),
    ("CalibrIntrinsicData", "Alpha", 0.0),
    ("CalibrIntrinsicData", "Model", zel.CalibrIntrinsicData.Spline),
    ("CalibrIntrinsicData", "Rc", []),
    ("CalibrExtrinsicData", "Valid", False),
    ("CalibrExtrinsicData", "Translation", ZERO3),
    ("CalibrExtrinsicData", "Rotation", ZERO3),
    ("CalibrCameraData", "Valid", False),
    ("CalibrCameraData", "PixelSize", [-1.0, -1.0]),
    ("CalibrCameraData", "Resolution", [0, 0]),
    ("CalibrCameraData", "Intrinsic.FocalLength", [0.0, 0.0]),
    ("CalibrCameraData", "Extrinsic.Valid", False),
    ("CalibrOneSensorData", "Description", ""),
    ("CalibrOneSensorData", "RealCamera.PixelSize", [-1.0, -1.0]),
    ("CalibrOneSensorData", "VirtualCamera.Intrinsic.Valid", False),
    ("CalibrImuIntrinsicData", "Valid", False),
    ("CalibrImuIntrinsicData", "Misalignment", ZERO33),
    ("CalibrImuIntrinsicData", "Scale", ZERO33),
    ("CalibrImuIntrinsicData", "Bias", ZERO3),
    ("CalibrImuIntrinsicData", "Noise", ZERO3),
    ("CalibrImuTemperatureData", "Valid", False),
    ("CalibrImuTemperatureData", "Slope", ZERO3),
    ("CalibrImuTemperatureData", "Reference", 0.0),
    ("CalibrImuData", "Accelerometer.Valid", False),
    ("CalibrImuData", "GyroscopeTemperature.Valid", False),
    ("CalibrImuData", "ValidExterinsic", False),
    ("CalibrImuData", "Extrinsic", [[0.0] * 4] * 4),
    ("CalibrationData", "Version", ""),
    ("CalibrationData", "Sensors", {}),
    ("CalibrationData", "Baselines", {}),
    ("CalibrationData", "Imu.Accelerometer.Valid", False),
    ("CalibrationData", "Imu.Gyroscope.Bias", ZERO3),
    ("CalibrationData", "Imu.ValidExterinsic", False),
    ("CalibrationData", "Imu.Extrinsic", [[0.0] * 4] * 4),
]


@pytest.mark.parametrize("name, path, expected", DEFAULTS, ids=[f"{c}.{p}" for c, p, _ in DEFAULTS])
def test_records_made_without_arguments_report_defaults(name, path, expected):
    value = walk(getattr(zel, name)(), path)
    assert as_plain(value) == expected


@pytest.mark.parametrize("name", CLASSES)
def test_attributes_are_read_only(name):
    record = getattr(zel, name)()
    attribute = next(a for a in dir(record) if a[0].isupper() and not callable(getattr(record, a)))
    with pytest.raises(AttributeError):
        setattr(record, attribute, getattr(record, attribute))


def test_a_new_calibration_has_no_baseline_between_any_sensors():
    data = zel.CalibrationData()
    assert data.GetBaseline(0, 1) == 0.0 and data.GetBaseline(-5, 5) == 0.0


# --- a calibration filled by the sensor --------------------------------------------------------

# attribute path below the calibration, the stand-in's value (sensor 3 is n = 3)
FILLED = [
    ("Version", "sim-calibration-1"),
    ("Baselines", {(0, 1): 0.05, (1, 3): 0.12}),
    ("Imu.Accelerometer.Valid", True),
    ("Imu.Accelerometer.Misalignment", [[1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0]]),
    ("Imu.Accelerometer.Scale", [[1.01, 0.0, 0.0], [0.0, 1.02, 0.0], [0.0, 0.0, 1.03]]),
    ("Imu.Accelerometer.Bias", [0.01, -0.02, 0.03]),
    ("Imu.Accelerometer.Noise", [0.1, 0.2, 0.3]),
    ("Imu.AccelerometerTemperature.Slope", [0.001, 0.002, 0.003]),
    ("Imu.AccelerometerTemperature.Reference", 25.0),
    ("Imu.Gyroscope.Scale", [[0.99, 0.0, 0.0], [0.0, 0.98, 0.0], [0.0, 0.0, 0.97]]),
    ("Imu.Gyroscope.Bias", [0.001, 0.002, -0.003]),
    ("Imu.Gyroscope.Noise", [0.01, 0.02, 0.03]),
    ("Imu.GyroscopeTemperature.Valid", True),
    ("Imu.GyroscopeTemperature.Slope", [0.0001, 0.0002, 0.0003]),
    ("Imu.GyroscopeTemperature.Reference", 30.0),
    ("Imu.ValidExterinsic", True),
    ("Imu.Extrinsic", [[1.0, 0.0, 0.0, 0.01], [0.0, 1.0, 0.0, 0.02], [0.0, 0.0, 1.0, 0.03], [0.0, 0.0, 0.0, 1.0]]),
]
# attribute path below sensor 3, the stand-in's value
SENSOR_3 = [
    ("Description", "sensor 3"),
    ("RealCamera.Valid", True),
    ("RealCamera.Intrinsic.Valid", True),
    ("RealCamera.Intrinsic.FocalLength", [703.0, 704.0]),
    ("RealCamera.Intrinsic.OpticalCenter", [643.0, 403.0]),
    ("RealCamera.Intrinsic.LensDistortion", [-0.1, 0.03, 0.001, -0.002, 0.0003]),
    ("RealCamera.Intrinsic.Alpha", 0.5),
    ("RealCamera.Intrinsic.Model", zel.CalibrIntrinsicData.FThetha),
    ("RealCamera.Intrinsic.Rc", [1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]),
    ("RealCamera.Extrinsic.Valid", True),
    ("RealCamera.Extrinsic.Translation", [0.15, 0.0, 0.0]),
    ("RealCamera.Extrinsic.Rotation", [0.0, 0.0, 0.003]),
    ("RealCamera.Resolution", [1280, 800]),
    ("RealCamera.PixelSize", [0.003, 0.003]),
    ("VirtualCamera.Intrinsic.FocalLength", [653.0, 653.0]),
    ("VirtualCamera.Intrinsic.LensDistortion", []),
    ("VirtualCamera.Resolution", [1024, 768]),
    ("VirtualCamera.PixelSize", [0.004, 0.004]),
]


@pytest.fixture
def calibration():
    return filled()


@pytest.mark.parametrize("path, expected", FILLED, ids=[p for p, _ in FILLED])
def test_filled_calibration_reports_the_sdk_record(calibration, path, expected):
    value = walk(calibration, path)
    if isinstance(expected, dict):
        assert value == pytest.approx(expected)
    else:
        assert as_plain(value) == approx(expected)


@pytest.mark.parametrize("path, expected", SENSOR_3, ids=[p for p, _ in SENSOR_3])
def test_each_sensor_reports_its_cameras(calibration, path, expected):
    assert as_plain(walk(calibration.Sensors[3], path)) == approx(expected)


def test_result_types_are_lists_vectors_and_new_records(calibration):
    sensors = calibration.Sensors
    assert type(sensors) is dict and list(sensors) == [0, 1, 3]
    assert all(type(s) is zel.CalibrOneSensorData for s in sensors.values())
    camera = sensors[0].RealCamera
    assert type(camera) is zel.CalibrCameraData
    assert type(camera.Intrinsic) is zel.CalibrIntrinsicData and type(camera.Extrinsic) is zel.CalibrExtrinsicData
    assert type(camera.Intrinsic.LensDistortion) is zel.VectorDouble and type(camera.Intrinsic.Rc) is zel.VectorDouble
    assert type(camera.Intrinsic.FocalLength) is list and type(camera.Resolution[0]) is int
    imu = calibration.Imu
    assert type(imu) is zel.CalibrImuData and type(imu.Gyroscope) is zel.CalibrImuIntrinsicData
    assert type(imu.GyroscopeTemperature) is zel.CalibrImuTemperatureData
    assert type(calibration.Baselines) is dict and all(type(k) is tuple for k in calibration.Baselines)


def test_sensor_numbers_keep_their_sign():
    data = filled(sensors=[-2.0, 7.0])
    assert list(data.Sensors) == [-2, 7]
    assert data.Sensors[-2].Description == "sensor -2"


def test_an_invalid_imu_part_reports_its_flags_false():
    imu = filled(imu_valid=0).Imu
    assert not (imu.Accelerometer.Valid or imu.Gyroscope.Valid or imu.ValidExterinsic)
    assert not (imu.AccelerometerTemperature.Valid or imu.GyroscopeTemperature.Valid)


# stored baselines, (a, b), the baseline
BASELINES = [
    ([1, 2, 0.05], (1, 2), 0.05),
    ([1, 2, 0.05], (2, 1), 0.05),
    ([1, 2, 0.05], (1, 3), 0.0),
    ([1, 2, 0.05, 2, 1, 0.07], (1, 2), 0.05),
    ([1, 2, 0.05, 2, 1, 0.07], (2, 1), 0.07),
    ([-1, 4, 0.25], (4, -1), 0.25),
    ([], (0, 1), 0.0),
]


@pytest.mark.parametrize("stored, pair, expected", BASELINES)
def test_baseline_lookup_tries_both_orders(stored, pair, expected):
    data = filled(baselines=[float(v) for v in stored])
    assert data.GetBaseline(*pair) == expected
    assert len(data.Baselines) == len(stored) // 3


@pytest.mark.parametrize("args", [("1", 2), (1.5, 2), (2 ** 31, 0), (0, -(2 ** 31) - 1), (1,)])
def test_baseline_arguments_must_be_signed_32_bit_ints(args):
    with pytest.raises(TypeError):
        zel.CalibrationData().GetBaseline(*args)


# --- copies, the per-sensor cache and lifetimes -------------------------------------------------

def test_returned_lists_dicts_and_vectors_are_copies(calibration):
    sensors = calibration.Sensors
    del sensors[0]
    sensors[9] = sensors[1]
    assert list(calibration.Sensors) == [0, 1, 3]

    intrinsic = calibration.Sensors[1].RealCamera.Intrinsic
    distortion = intrinsic.LensDistortion
    distortion.append(9.0)
    distortion[0] = 9.0
    intrinsic.FocalLength[0] = 9.0
    assert as_plain(intrinsic.LensDistortion) == approx([-0.1, 0.01, 0.001, -0.002, 0.0003])
    assert intrinsic.FocalLength == [701.0, 702.0]

    baselines = calibration.Baselines
    baselines[(0, 1)] = 9.0
    assert calibration.GetBaseline(0, 1) == 0.05
    calibration.Imu.Extrinsic[0][0] = 9.0
    assert calibration.Imu.Extrinsic[0][0] == 1.0


MODEL = zel.CalibrIntrinsicData


def sensor_numbers(numbers):
    return [float(n) for n in numbers]


def check_own_sensor(number, sensor, model=MODEL.FThetha):
    """`sensor` holds the stand-in's calibration of sensor `number`, and nothing of another."""
    assert sensor.Description == f"sensor {number}"
    intrinsic = sensor.RealCamera.Intrinsic
    assert intrinsic.FocalLength == [700.0 + number, 701.0 + number]
    assert intrinsic.OpticalCenter == [640.0 + number, 400.0 + number]
    assert intrinsic.Model == model
    assert sensor.VirtualCamera.Intrinsic.FocalLength == [650.0 + number] * 2


@pytest.mark.parametrize("read_before", ["never", "while-empty", "after-the-first-fill"])
def test_sensors_report_the_last_fill_like_every_other_attribute(read_before):
    data = zel.CalibrationData()
    if read_before == "while-empty":
        assert data.Sensors == {}
    fill(data)
    if read_before == "after-the-first-fill":
        assert list(data.Sensors) == [0, 1, 3]
    fill(data, version="second", sensors=sensor_numbers([5, 1]), model=int(MODEL.FTanThetha),
         baselines=[0.0, 5.0, 0.5])
    assert data.Version == "second"
    assert data.GetBaseline(5, 0) == 0.5 and data.Baselines == {(0, 5): 0.5}
    sensors = data.Sensors
    assert list(sensors) == [1, 5]
    for number, sensor in sensors.items():
        check_own_sensor(number, sensor, MODEL.FTanThetha)


def test_sensor_objects_read_before_a_fill_follow_their_own_sensor():
    data = filled()
    earlier = data.Sensors
    fill(data, sensors=sensor_numbers([3, 0]), model=int(MODEL.FTanThetha))
    current = data.Sensors
    assert list(current) == [0, 3]
    # The sensors still in the record: the objects read before, showing the new calibration.
    assert current[0] is earlier[0] and current[3] is earlier[3]
    check_own_sensor(3, earlier[3], MODEL.FTanThetha)
    # The sensor that left the record: its object keeps its own last calibration.
    check_own_sensor(1, earlier[1], MODEL.FThetha)
    # When it comes back, the object read before is its object again, with the new calibration.
    fill(data, sensors=sensor_numbers([1]), model=int(MODEL.Spline))
    assert list(data.Sensors) == [1] and data.Sensors[1] is earlier[1]
    check_own_sensor(1, earlier[1], MODEL.Spline)
    check_own_sensor(0, earlier[0], MODEL.FTanThetha)


def test_sensor_objects_stay_valid_through_many_fills_and_outlive_their_calibration():
    data = zel.CalibrationData()
    held = []
    for numbers in [[0, 1, 3], [5], [], [2, 5, 9], [1], [9, 0, 1, 3, 5], [-4, 2]] * 3:
        fill(data, sensors=sensor_numbers(numbers))
        assert list(data.Sensors) == sorted(numbers)
        held.extend(data.Sensors.items())
        gc.collect()
        for number, sensor in held:
            check_own_sensor(number, sensor)
    del data
    gc.collect()
    for number, sensor in held:
        check_own_sensor(number, sensor)


@pytest.mark.parametrize("read_second_first", [False, True])
def test_two_calibrations_report_each_its_own_imu(read_second_first):
    a = filled(accelerometer_bias=[1.0, 2.0, 3.0], gyroscope_bias=[4.0, 5.0, 6.0])
    b = filled(accelerometer_bias=[7.0, 8.0, 9.0], gyroscope_bias=[10.0, 11.0, 12.0])
    order = [b, a] if read_second_first else [a, b]
    read = {id(c): (c.Imu.Accelerometer.Bias, c.Imu.Gyroscope.Bias) for c in order}
    assert read[id(a)] == ([1.0, 2.0, 3.0], [4.0, 5.0, 6.0])
    assert read[id(b)] == ([7.0, 8.0, 9.0], [10.0, 11.0, 12.0])


def test_per_sensor_records_keep_their_calibration_alive():
    data = filled()
    sensor_one = data.Sensors[1]
    sensors = data.Sensors
    del data
    gc.collect()
    assert sensor_one.Description == "sensor 1"
    assert sensors[3].RealCamera.Intrinsic.FocalLength == [703.0, 704.0]


def test_sub_records_outlive_their_parents():
    data = filled()
    camera = data.Sensors[0].VirtualCamera
    imu = data.Imu
    del data
    gc.collect()
    assert camera.Resolution == [1024, 768] and imu.AccelerometerTemperature.Reference == 25.0


def test_a_refused_fill_leaves_the_calibration_as_it_was():
    data = filled()
    sim.set_value("calibration.version", "never")
    sim.fail("CZelSensorExt::GetCalibrationData", 0x0500076D, "no calibration")
    expect_error(lambda: zel.ZelSensor("sim").GetCalibrationData(data, 0), "err", 0x0500076D, "no calibration")
    assert data.Version == "sim-calibration-1"


# --- the calibration map container --------------------------------------------------------------

def test_calibration_map_holds_per_sensor_records_under_unsigned_keys():
    records = zel.MapIntCalibrationOneSensor()
    records[2 ** 32 - 1] = zel.CalibrOneSensorData()
    assert list(records) == [2 ** 32 - 1]
    assert records[2 ** 32 - 1].RealCamera.PixelSize == [-1.0, -1.0]
    for key in (-1, 2 ** 32):
        with pytest.raises(TypeError):
            records[key] = zel.CalibrOneSensorData()
    assert not isinstance(filled().Sensors, zel.MapIntCalibrationOneSensor)
