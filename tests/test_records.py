"""The SDK's parameter records and the module's own value records."""
import gc
import struct

import pytest

import ZelStreamsPyth as zel


def f32(value):
    """The 32-bit float nearest to `value`, as Python reads it back."""
    return struct.unpack("f", struct.pack("f", value))[0]


class Enum:
    """An enumeration value named by its holding class, looked up when a test runs."""

    def __init__(self, holder, name):
        self.holder, self.name = holder, name

    def resolve(self):
        return getattr(getattr(zel, self.holder), self.name)


EMPTY = []
CHANNEL_CONTROL_DEFAULTS = {
    "SensorRes": Enum("ESensorResolution", "Default"),
    "FPS": 4294967295,
    "ChunkSize": 0,
    "InterleaveMode": Enum("EInterleaveMode", "Default"),
    "SelectedImageFormat": Enum("EImageFormat", "DefaultFormat"),
    "AvailableImageFormats": EMPTY,
}
EXPOSURE_DEFAULTS = {"ExposureTime": 0, "DigitalGain": 0.0, "AnalogGain": 0.0}
DEVICE_DEFAULTS = {"GraphXmlPath": "", "SensorRes": Enum("ESensorResolution", "Default"), "FPS": 4294967295,
                   "UartPortName": ""}
SYNOPSYS_DEFAULTS = {"Scale": 0.0, "AllocCount": 0, "ValidCount": 0, "BboxScale": 0, "ConfidenceScale": 0}
IDENTITY = [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0]

# Every SDK record made by Python: its fields in order with the defaults, and whether they are read-only.
RECORDS = [
    ("SensorParams", True, {
        "Id": 0, "LensType": -1, "Model": Enum("ESensorModel", "None"), "Role": Enum("ESensorRole", "Mono"),
        "SupportHistogram": True, "ConnectedChannels": EMPTY}),
    ("VoxelFilterParams", False, {"MaxDepth": 10000, "VoxelLeafSizeX": 0, "VoxelLeafSizeY": 0, "VoxelLeafSizeZ": 0}),
    ("ChannelControlParams", False, CHANNEL_CONTROL_DEFAULTS),
    ("HwChannel", True, {
        "Type": Enum("EChannelType", "Unknown"), "Id": 0, "ControlParams": CHANNEL_CONTROL_DEFAULTS,
        "SensorsID": EMPTY, "InjectorsID": EMPTY}),
    ("CnnLoadParams", False, {
        "NetworkID": "", "NetworkFilename": "", "CnnNetworkEngineType": Enum("CnnLoadParams", "Synopsys"),
        "CnnInputImageRawScale": Enum("CnnLoadParams", "RowScale1"),
        "CnnChannelSwap": Enum("CnnLoadParams", "NoSwap"),
        "CnnResultsFormat": Enum("CnnLoadParams", "FixedPointQuery"),
        "CnnNetType": Enum("CnnLoadParams", "OtherCnn"), "BitAccuracy": Enum("CnnLoadParams", "16Bit"),
        "DdrWorkspaceSize": 70000000, "InternalWorkspaceSize": 100000,
        "Version": Enum("CnnLoadParams", "Version2018_3"), "PipeDepth": 1, "ProcesssingFlags": 0}),
    ("AutoExposureParams", False, {
        "NSatMax": 0, "GlSat": 0, "MdMax": 0, "MdMin": 0, "ExposureStepResolution": 0, "DeltaSatMax": 0,
        "AggressiveStep": 0, "NoActivationPeriod": 0, "ExposureMax": 0, "ExposureMin": 0, "Debug": 0,
        "SnrTarget": 0.0, "SlopeWeight": 0.0, "AlgVersion": 0}),
    ("CropParams", False, {"Width": 0, "Height": 0, "StartX": 0, "StartY": 0}),
    ("ChannelDimensions", False, {
        "BufferWidth": 0, "BufferHeight": 0, "FrameStartX": 0, "FrameStartY": 0, "FrameWidth": 0,
        "FrameHeight": 0}),
    ("EEntityVersion", True, {
        "ID": Enum("EEntityVersion", "SerialNumber"), "Name": "", "VersionNum": 0, "VersionName": ""}),
    ("DisparityParams", False, {
        "confidence_threshold_region1": 0, "confidence_threshold_region2": 0, "max_distance": 4294967295,
        "depth_scale": 1.0, "point_cloud_scale": f32(0.001)}),
    ("TemporalFilterParams", False, {"stable_threshold": 50, "rapid_threshold": 500}),
    ("StaticTemporalFilterParams", False, {"filter_length": 8, "ball": False, "thread_num": 1}),
    ("OutlierRemoveParams", False, {"max_percent": f32(0.05), "min_dist": 50}),
    ("HoleFillFilterParams", False, {"max_radius": 25}),
    # "blob_max_height" is the fifth field (default 1), not the third (default 300).
    ("BlobFilterParams", False, {
        "blob_mode": 4, "blob_max_size": 2500, "blob_max_height": 1, "blob_disparity_threshold": 0}),
    ("CnnImageDescriptor", False, {
        "Width": 0, "Height": 0, "Format": Enum("EImageFormatFw", "Gray16"), "X": 0, "Y": 0, "Stride": 0,
        "BufferHeight": 0, "BitsPerPixel": 0, "RealBitsMask": 0, "NumInterleaveImages": 0,
        "InterleaveMode": Enum("EInterliveModeFw", "LineByLine")}),
    ("CevaFields", False, {"FracBits": 0}),
    ("SynopsysFields", False, SYNOPSYS_DEFAULTS),
    ("CnnFields", False, {"CevaFields": {"FracBits": 0}, "SynopsysFields": SYNOPSYS_DEFAULTS}),
    ("CnnTailHdr", False, {
        "ElementSize": 0, "ElementCount": 0, "Width": 0, "Height": 0, "Inputs": 0,
        "CnnFields": {"SynopsysFields": SYNOPSYS_DEFAULTS}}),
    ("SetPose", False, {"Mode": Enum("ESlamSetMode", "SetPoseNotFixed"), "PoseBodyToWorld": [0.0] * 16}),
    ("SlamTransformationsParams", False, {
        "CameraSystem": Enum("SlamS", "VirtualCameraLeftCamera"), "CameraToModule": IDENTITY,
        "ModuleToBody": IDENTITY, "Body0ToWorld": IDENTITY}),
    ("ExposureParams", False, EXPOSURE_DEFAULTS),
    ("SensorControlParams", False, {**EXPOSURE_DEFAULTS, "AutoControl": False}),
    ("DeviceParams", False, DEVICE_DEFAULTS),
    ("DeviceParamsExt", False, {
        **DEVICE_DEFAULTS, "SimulationMode": False, "SimulationInputFolder": "", "CalibrationDirName": "",
        "InjectionType": Enum("EInjectionType", "InjectionNone"), "IsCalibrationMode": False, "BootPath": "",
        "HwGraphXmlPath": ""}),
]


def check_value(value, expected, where):
    if isinstance(expected, Enum):
        expected = expected.resolve()
        assert type(value) is type(expected) and value == expected, where
    elif isinstance(expected, dict):
        for field, sub in expected.items():
            check_value(getattr(value, field), sub, f"{where}.{field}")
    elif isinstance(expected, list):
        assert list(value) == expected, where
    else:
        assert type(value) is type(expected) and value == expected, where


def sample_for(value, default):
    """A valid value other than the default, of the field's type."""
    if isinstance(default, Enum):
        members = type(value).__members__.values()
        return [member for member in members if member != value][-1]
    if isinstance(default, bool):
        return not default
    if isinstance(default, int):
        return 200  # fits every integer field, uint8 included
    if isinstance(default, float):
        return 2.5
    if isinstance(default, str):
        return "text"
    if default is EMPTY:
        element = {"VectorImageFormat": zel.EImageFormat.Depth, "VectorUint": 7, "VectorString": "a"}
        return type(value)([element[type(value).__name__]])
    if isinstance(default, list):
        return [float(i) for i in range(len(default))]
    fresh = type(value)()
    change_first_field(fresh, default)
    return fresh


def change_first_field(record, defaults):
    field, default = next(iter(defaults.items()))
    if isinstance(default, dict):
        change_first_field(getattr(record, field), default)
    else:
        setattr(record, field, sample_for(getattr(record, field), default))


def resolve_all(defaults):
    """Looks up every enumeration the defaults name: one that is not registered fails the test with
    AttributeError."""
    for default in defaults.values():
        if isinstance(default, Enum):
            default.resolve()
        elif isinstance(default, dict):
            resolve_all(default)


def as_plain(value):
    if hasattr(value, "__len__") and not isinstance(value, (str, list)):
        return list(value)
    if type(value).__module__ == "ZelStreamsPyth" and not hasattr(type(value), "__members__"):
        return {name: as_plain(getattr(value, name)) for name in dir(value) if name[0].isupper()}
    return value


@pytest.mark.parametrize("name, read_only, defaults", RECORDS, ids=[r[0] for r in RECORDS])
def test_defaults_and_access(name, read_only, defaults):
    resolve_all(defaults)
    record = getattr(zel, name)()
    for field, default in defaults.items():
        check_value(getattr(record, field), default, f"{name}.{field}")
    for field, default in defaults.items():
        before = getattr(record, field)
        sample = sample_for(before, default)
        if read_only:
            with pytest.raises(AttributeError):
                setattr(record, field, sample)
            assert as_plain(getattr(record, field)) == as_plain(before)
        else:
            setattr(record, field, sample)
            assert as_plain(getattr(record, field)) == as_plain(sample), field


@pytest.mark.parametrize(
    "name, field, bad",
    [
        ("ChannelControlParams", "FPS", -1),
        ("ChannelControlParams", "FPS", 2 ** 32),
        ("DisparityParams", "max_distance", -1),
        ("DisparityParams", "confidence_threshold_region1", 256),
        ("ExposureParams", "ExposureTime", -1),
        ("CnnTailHdr", "Width", 2 ** 31),
        ("CropParams", "Width", 1.5),
        # Enumeration fields take only values of their own enumeration.
        ("ChannelControlParams", "InterleaveMode", 4),
        ("ChannelControlParams", "InterleaveMode", zel.EChannelType.Depth),
        ("ChannelControlParams", "AvailableImageFormats", [zel.EImageFormat.Depth]),
    ],
)
def test_values_outside_the_field_type_are_refused(name, field, bad):
    record = getattr(zel, name)()
    before = as_plain(getattr(record, field))
    with pytest.raises(TypeError):
        setattr(record, field, bad)
    assert as_plain(getattr(record, field)) == before


def test_enumeration_fields_read_as_copies():
    params = zel.ChannelControlParams()
    mode = params.InterleaveMode
    params.InterleaveMode = zel.EInterleaveMode.LeftSensor
    assert mode == zel.EInterleaveMode.Default
    assert params.InterleaveMode == zel.EInterleaveMode.LeftSensor


def test_nested_records_and_containers_are_views_that_keep_their_holder_alive():
    channel = zel.HwChannel()
    control = channel.ControlParams
    sensors = channel.SensorsID
    control.FPS = 30
    sensors.append(4)
    channel.InjectorsID.append("inj")
    assert channel.ControlParams.FPS == 30
    assert list(channel.SensorsID) == [4] and list(channel.InjectorsID) == ["inj"]
    del channel
    gc.collect()
    control.FPS = 31
    sensors.append(5)
    assert control.FPS == 31 and list(sensors) == [4, 5]

    sensor = zel.SensorParams()
    sensor.ConnectedChannels.append(3)
    assert list(sensor.ConnectedChannels) == [3]


def test_writing_a_record_or_container_field_copies_it():
    params = zel.ChannelControlParams()
    formats = zel.VectorImageFormat([zel.EImageFormat.Depth])
    params.AvailableImageFormats = formats
    formats.append(zel.EImageFormat.RGB)
    assert list(params.AvailableImageFormats) == [zel.EImageFormat.Depth]

    header = zel.CnnTailHdr()
    fields = zel.CnnFields()
    header.CnnFields = fields
    fields.CevaFields.FracBits = 9
    assert header.CnnFields.CevaFields.FracBits == 0
    header.CnnFields.CevaFields.FracBits = 7
    assert header.CnnFields.SynopsysFields.AllocCount == 0 and header.CnnFields.CevaFields.FracBits == 7


def test_cnn_fields_views_share_the_union_bytes():
    one = struct.unpack("i", struct.pack("f", 1.0))[0]
    fields = zel.CnnFields()
    fields.CevaFields.FracBits = one
    assert fields.SynopsysFields.Scale == 1.0

    # The Ceva fields cover the first four bytes only.
    synopsys = zel.SynopsysFields()
    synopsys.Scale, synopsys.AllocCount, synopsys.ConfidenceScale = 2.0, 5, 6
    fields.SynopsysFields = synopsys
    fields.CevaFields = zel.CevaFields()
    assert (fields.SynopsysFields.Scale, fields.SynopsysFields.AllocCount) == (0.0, 5)
    fields.SynopsysFields = zel.SynopsysFields()
    assert as_plain(fields.SynopsysFields) == SYNOPSYS_DEFAULTS


def test_poses_are_sixteen_numbers_copied_in_and_out():
    pose = zel.SetPose()
    with pytest.raises(TypeError):
        pose.PoseBodyToWorld = [1.0] * 15
    assert pose.PoseBodyToWorld == [0.0] * 16
    pose.PoseBodyToWorld = range(16)
    read = pose.PoseBodyToWorld
    read[0] = 99.0
    assert pose.PoseBodyToWorld == [float(i) for i in range(16)]


def test_sensor_control_params_extend_exposure_params_and_copy_their_region():
    params = zel.SensorControlParams()
    assert isinstance(params, zel.ExposureParams)
    params.ExposureTime = 12
    # Accepted wherever exposure parameters are taken.
    assert zel.ExposureParams.ExposureTime.__get__(params) == 12

    region = params.GetRoiParams()
    assert (region.UseROI, region.ROITopLeft.x, region.ROIBottomRight.y) == (False, 0, 0)
    region.UseROI = True
    region.ROIBottomRight = zel.Point2D(640, 480)
    assert params.GetRoiParams().UseROI is False
    assert params.SetRoiParams(region) is None
    stored = params.GetRoiParams()
    assert (stored.UseROI, stored.ROIBottomRight.x, stored.ROIBottomRight.y) == (True, 640, 480)


def test_injector_params_are_made_only_by_the_sdk():
    with pytest.raises(TypeError):
        zel.InjectorParams()
    assert isinstance(zel.DeviceParamsExt(), zel.DeviceParams)


def point(x, y):
    return {"x": x, "y": y}


@pytest.mark.parametrize(
    "name, args, expected",
    [
        ("Point2D", (), point(0, 0)),
        ("Point2D", (3, 4), point(3, 4)),
        ("Point2D", (2 ** 32 - 1, 2 ** 31), point(2 ** 32 - 1, 2 ** 31)),
        ("Point2DFloat", (), {"X": 0.0, "Y": 0.0}),
        ("Point2DFloat", (1.5, -2.5), {"X": 1.5, "Y": -2.5}),
        ("Point3DFloat", (), {"X": 0.0, "Y": 0.0, "Z": 0.0}),
        ("Point3DFloat", (1.0, 2.0, 3.0), {"X": 1.0, "Y": 2.0, "Z": 3.0}),
        ("Point3DRGB", (), {"X": 0.0, "Y": 0.0, "Z": 0.0, "R": 0, "G": 0, "B": 0, "A": 0}),
        ("Point3DRGB", (1.0, 2.0, 3.0, 255, 0, 0, 128),
         {"X": 1.0, "Y": 2.0, "Z": 3.0, "R": 255, "G": 0, "B": 0, "A": 128}),
        ("ROIParams", (), {"ROITopLeft": point(0, 0), "ROIBottomRight": point(0, 0)}),
        # The arguments are top, left, bottom and right.
        ("ROIParams", (10, 20, 30, 40), {"ROITopLeft": point(20, 10), "ROIBottomRight": point(40, 30)}),
        ("SensorControlROIParams", (), {"UseROI": False, "ROITopLeft": point(0, 0), "ROIBottomRight": point(0, 0)}),
        ("AlternateProjectorMode", (), {"AlternateModeEnable": False, "NumFramesPattern": 0, "NumFramesFlood": 0}),
        ("AlternateProjectorMode", (True, 2, 3),
         {"AlternateModeEnable": True, "NumFramesPattern": 2, "NumFramesFlood": 3}),
    ],
)
def test_value_record_constructors(name, args, expected):
    check_value(getattr(zel, name)(*args), expected, name)


@pytest.mark.parametrize(
    "make",
    [
        lambda: zel.Point2D(zel.Point2D(3, 4)),
        lambda: zel.Point2DFloat(zel.Point2DFloat(3.0, 4.0)),
        # A coloured point is taken where a 3-D point is.
        lambda: zel.Point3DFloat(zel.Point3DRGB(3.0, 4.0, 0.0, 1, 2, 3, 4)),
    ],
)
def test_copy_constructors(make):
    copy = make()
    coordinates = (copy.x, copy.y) if hasattr(copy, "x") else (copy.X, copy.Y)
    assert coordinates == (3, 4)


@pytest.mark.parametrize(
    "make",
    [
        lambda: zel.Point2D(-1, 0),
        lambda: zel.Point2D(2 ** 32, 0),
        lambda: zel.Point2D(1.5, 2),
        lambda: zel.Point3DRGB(0.0, 0.0, 0.0, 256, 0, 0, 0),
        lambda: zel.ROIParams(-1, 0, 0, 0),
        lambda: zel.AlternateProjectorMode(True, -1, 0),
        lambda: zel.SensorControlROIParams(True),
        lambda: zel.Point3DRGB(zel.Point3DRGB()),
    ],
)
def test_value_record_constructors_refuse_other_arguments(make):
    with pytest.raises(TypeError):
        make()


@pytest.mark.parametrize(
    "record, field", [(zel.Point2DFloat(), "X"), (zel.Point3DFloat(), "Z"), (zel.Point3DRGB(), "R")]
)
def test_point_coordinates_are_read_only(record, field):
    with pytest.raises(AttributeError):
        setattr(record, field, 1)


def test_point2d_coordinates_are_set_one_at_a_time():
    p = zel.Point2D(3, 4)
    p.x = 7
    assert (p.x, p.y) == (7, 4)
    with pytest.raises(TypeError):
        p.y = -1
    assert p.y == 4


@pytest.mark.parametrize("name", ["ROIParams", "SensorControlROIParams"])
def test_region_corners_are_copies(name):
    region = getattr(zel, name)()
    corner = region.ROITopLeft
    corner.x = 99
    assert region.ROITopLeft.x == 0
    region.ROITopLeft = corner
    region.ROIBottomRight = zel.Point2D(5, 6)
    corner.y = 1
    assert (region.ROITopLeft.x, region.ROITopLeft.y) == (99, 0)
    assert (region.ROIBottomRight.x, region.ROIBottomRight.y) == (5, 6)
