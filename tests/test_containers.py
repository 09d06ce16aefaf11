"""The 27 map and vector types that Python works on in place."""
import gc

import pytest

import ZelStreamsPyth as zel

MAPS = [
    "MapUintPoint", "MapEntitiesIDVersion", "MapImuTypePoint3D", "MapUintString", "MapUintChannelControl",
    "MapImuTypePairFloatFloat", "MapUintHwChannel", "MapUintSensorParams", "MapStringInjectorParams",
    "MapIntCalibrationOneSensor",
]
VECTORS = [
    "VectorROIParams", "VectorFeaturesTrackingParsedData", "VectorFeaturesTrackingProcessedData",
    "VectorRecognizedFaces", "VectorDetectedObject", "VectorString", "VectorUint", "VectorHistogramROI",
    "Vector3Dim8bit>", "Vector3Dim16bit", "Vector3Dim32bit", "VectorPCL3DShort>", "VectorPCL3DFloat",
    "VectorPCL3DFloatRGB", "VectorDouble", "VectorChar", "VectorImageFormat",
]
CLASSES = [
    "EImageFormat", "EErrorCode", "ESensorModel", "EPointCloudFormat", "ESensorRole", "SensorParams",
    "VoxelFilterParams", "EChannelType", "ESensorResolution", "EInterleaveMode", "ChannelControlParams",
    "HwChannel", "InjectorParams", "EInjectionType", "CnnLoadParams", "AutoExposureParams", "CropParams",
    "ChannelDimensions", "EEntityVersion", "DisparityParams", "TemporalFilterParams",
    "StaticTemporalFilterParams", "OutlierRemoveParams", "HoleFillFilterParams", "BlobFilterParams",
    "EStreamState", "EImageFormatFw", "EInterliveModeFw", "CnnImageDescriptor", "CevaFields", "SynopsysFields",
    "CnnFields", "CnnTailHdr", "ESlamSetMode", "SetPose", "ZelError", "BaseF", "ImageF", "StereoImageF",
    "StereoF", "PointCloudF", "PointCloudS", "HistogramROI", "HistogramF", "HistogramS", "DepthS", "ImageS",
    "StereoS", "SlamF", "SlamTransformationsParams", "SlamMapPair", "SlamMap", "SlamS",
    "FeaturesTrackingParsedData", "FeaturesTrackingProcessedData", "FeaturesTrackingF", "FeaturesTrackingS",
    "ImuF", "ImuS", "InjectionS", "RecognizedFace", "DetectedObject", "ClassificationData", "CnnAppF",
    "CnnAppS", "CnnFrameHdr", "CnnF", "CnnS", "HwInformation", "Point2D", "Point2DFloat", "Point3DFloat",
    "Point3DRGB", "ROIParams", "SensorControlROIParams", "ExposureParams", "SensorControlParams",
    "CalibrIntrinsicData", "CalibrExtrinsicData", "CalibrCameraData", "CalibrOneSensorData",
    "CalibrImuIntrinsicData", "CalibrImuTemperatureData", "CalibrImuData", "CalibrationData",
    "AlternateProjectorMode", "DeviceParams", "DeviceParamsExt", "ZelSensor",
]
def test_the_module_holds_exactly_the_specified_classes():
    attributes = {name for name in dir(zel) if not name.startswith("__")}
    assert attributes == set(MAPS + VECTORS + CLASSES)


def roi_key(r):
    return r.ROITopLeft.x, r.ROITopLeft.y, r.ROIBottomRight.x, r.ROIBottomRight.y


def xyz_key(p):
    return p.X, p.Y, p.Z


def same(x):
    return x


# name, two different elements, how to compare an element, and the text form (None: the default one).
VECTOR_CASES = [
    ("VectorROIParams", (zel.ROIParams(1, 2, 3, 4), zel.ROIParams(5, 6, 7, 8)), roi_key, None),
    ("VectorString", ("a", "b"), same, "VectorString[a, b]"),
    ("VectorUint", (1, 2 ** 32 - 1), same, "VectorUint[1, 4294967295]"),
    ("Vector3Dim8bit>", ([[1, 2], [3]], [[255]]), same, None),
    ("Vector3Dim16bit", ([[65535]], [[1], [2, 3]]), same, None),
    ("Vector3Dim32bit", ([[2 ** 32 - 1, 0]], [[7]]), same, None),
    ("VectorPCL3DFloat", (zel.Point3DFloat(1.0, 2.0, 3.0), zel.Point3DFloat(4.0, 5.0, 6.0)), xyz_key, None),
    ("VectorPCL3DFloatRGB", (zel.Point3DRGB(1.0, 2.0, 3.0, 1, 2, 3, 4), zel.Point3DRGB()), xyz_key, None),
    ("VectorDouble", (1.5, -2.0), same, "VectorDouble[1.5, -2]"),
    ("VectorChar", (-1, 100), same, "VectorChar[-1, 100]"),
    ("VectorImageFormat", (zel.EImageFormat.Depth, zel.EImageFormat.RGB), same, "VectorImageFormat[1, 13]"),
]
COMPARABLE = {"VectorString", "VectorUint", "Vector3Dim8bit>", "Vector3Dim16bit", "Vector3Dim32bit",
              "VectorDouble", "VectorChar", "VectorImageFormat"}


@pytest.mark.parametrize("name, elements, key, text", VECTOR_CASES, ids=[c[0] for c in VECTOR_CASES])
def test_vector_behaviour(name, elements, key, text):
    cls = getattr(zel, name)
    a, b = elements

    def keys(v):
        return [key(e) for e in v]

    v = cls()
    assert len(v) == 0 and not v
    v.append(a)
    v.append(b)
    assert len(v) == 2 and v
    assert (key(v[0]), key(v[-1]), key(v[-2])) == (key(a), key(b), key(a))
    for index in (2, -3):
        with pytest.raises(IndexError):
            v[index]
    assert keys(v) == [key(a), key(b)]
    assert type(v[::-1]) is cls and keys(v[::-1]) == [key(b), key(a)]

    v.insert(0, b)
    v.extend(cls([a]))
    v.extend([b])
    assert keys(v) == [key(b), key(a), key(b), key(a), key(b)]
    assert key(v.pop()) == key(b) and key(v.pop(0)) == key(b)
    v[1] = a
    del v[0]
    v[0:2] = cls([b, b])
    del v[1:]
    assert keys(v) == [key(b)]
    copy = cls(v)
    copy.append(a)
    assert len(v) == 1
    v.clear()
    assert len(v) == 0

    if name in COMPARABLE:
        assert cls([a, b]) == cls([a, b]) and cls([a, b]) != cls([b, a])
        w = cls([a, b, a])
        assert w.count(a) == 2 and b in w
        w.remove(a)
        assert list(w) == [b, a]
        with pytest.raises(ValueError):
            cls([b]).remove(a)
    else:
        assert not hasattr(cls, "count") and not hasattr(cls, "remove")
        assert cls([a]) != cls([a])  # identity only

    if text is None:
        assert repr(cls([a, b])).startswith(f"<ZelStreamsPyth.{name} object at ")
    else:
        assert repr(cls([a, b])) == text


@pytest.mark.parametrize("name", ["VectorROIParams", "VectorPCL3DFloat"])
def test_vectors_take_no_plain_list_in_place_of_an_element(name):
    with pytest.raises(TypeError):
        getattr(zel, name)().append([1, 2, 3, 4])


def test_record_elements_are_views_into_the_vector():
    v = zel.VectorROIParams([zel.ROIParams()])
    element = v[0]
    element.ROITopLeft = zel.Point2D(3, 4)
    assert roi_key(v[0]) == (3, 4, 0, 0)
    for item in v:
        item.ROIBottomRight = zel.Point2D(5, 6)
    assert roi_key(v[0]) == (3, 4, 5, 6)


def test_enumeration_elements_arrive_as_values():
    v = zel.VectorImageFormat([zel.EImageFormat.Depth])
    first = v[0]
    v[0] = zel.EImageFormat.RGB
    assert first == zel.EImageFormat.Depth and v[0] == zel.EImageFormat.RGB
    assert isinstance(first, zel.EImageFormat.EImageFormat)
    with pytest.raises(TypeError):
        v.append(1)


@pytest.mark.parametrize(
    "name, largest",
    [("Vector3Dim8bit>", 255), ("Vector3Dim16bit", 65535), ("Vector3Dim32bit", 2 ** 32 - 1)],
)
def test_three_dimensional_vectors_hold_nested_lists_in_range(name, largest):
    cls = getattr(zel, name)
    v = cls([[[1, 2], [3]], [[largest]]])
    assert len(v) == 2
    plane = v[0]
    assert plane == [[1, 2], [3]] and type(plane) is list and all(type(row) is list for row in plane)
    plane[0][0] = 9  # a copy
    assert v[0] == [[1, 2], [3]] and v[1] == [[largest]]
    v[0] = [[4]]
    assert v[0] == [[4]]
    for bad in (largest + 1, -1, 1.5):
        with pytest.raises(TypeError):
            v.append([[bad]])
        with pytest.raises(TypeError):
            cls([[[bad]]])
    for bad_shape in ([1, 2], [[[1]]], "ab", [b"ab"]):
        with pytest.raises(TypeError):
            v.append(bad_shape)
    assert len(v) == 2


# Vectors whose elements Python cannot make: the short point has no Python class, the others are
# made only by the module from SDK records.
@pytest.mark.parametrize("name", ["VectorPCL3DShort>", "VectorFeaturesTrackingParsedData",
                                  "VectorFeaturesTrackingProcessedData", "VectorRecognizedFaces",
                                  "VectorDetectedObject"])
def test_vector_exists_but_takes_no_element_made_in_python(name):
    v = getattr(zel, name)()
    assert len(v) == 0
    for element in (zel.Point3DFloat(), (1, 2, 3), 1, zel.HistogramROI()):
        with pytest.raises(TypeError):
            v.append(element)


def test_char_vector_holds_signed_bytes():
    v = zel.VectorChar([-128, 127])
    v.append(-1)
    for bad in (200, -129):
        with pytest.raises(TypeError):
            v.append(bad)
    assert list(v) == [-128, 127, -1]


def test_a_3d_point_vector_takes_coloured_points_as_points():
    v = zel.VectorPCL3DFloat()
    v.append(zel.Point3DRGB(1.0, 2.0, 3.0, 4, 5, 6, 7))
    assert type(v[0]) is zel.Point3DFloat and xyz_key(v[0]) == (1.0, 2.0, 3.0)


def point_key(p):
    return p.x, p.y


def fps_key(p):
    return p.FPS


def id_key(p):
    return p.Id


def version_key(v):
    return v.ID


# name, two keys, a value factory (None: Python cannot make values), how to compare a value.
MAP_CASES = [
    ("MapUintPoint", (1, 2), lambda i: zel.Point2D(i, i + 1), point_key),
    ("MapEntitiesIDVersion", ("SerialNumber", "FWVersion"), lambda i: zel.EEntityVersion(), version_key),
    ("MapImuTypePoint3D", ("Accelerometer", "Gyroscope"), lambda i: zel.Point3DFloat(i, i, i), xyz_key),
    ("MapUintString", (1, 2), str, same),
    ("MapUintChannelControl", (1, 2), lambda i: zel.ChannelControlParams(), fps_key),
    ("MapImuTypePairFloatFloat", ("Accelerometer", "Gyroscope"), lambda i: (float(i), 0.5), same),
    ("MapUintHwChannel", (1, 2), lambda i: zel.HwChannel(), id_key),
    ("MapUintSensorParams", (1, 2), lambda i: zel.SensorParams(), id_key),
    ("MapStringInjectorParams", ("a", "b"), None, None),
    ("MapIntCalibrationOneSensor", (1, 2), lambda i: zel.CalibrOneSensorData(), lambda v: v.Description),
]
ENUM_KEYS = {"MapEntitiesIDVersion": "EEntityVersion", "MapImuTypePoint3D": "ImuF", "MapImuTypePairFloatFloat": "ImuF"}


def map_keys(name, keys):
    holder = ENUM_KEYS.get(name)
    if holder is None:
        return keys
    return tuple(getattr(getattr(zel, holder), k) for k in keys)


@pytest.mark.parametrize("name, keys, make, key", MAP_CASES, ids=[c[0] for c in MAP_CASES])
def test_map_behaviour(name, keys, make, key):
    cls = getattr(zel, name)
    k1, k2 = map_keys(name, keys)
    m = cls()
    assert len(m) == 0 and not m and k1 not in m
    with pytest.raises(KeyError):
        m[k1]
    with pytest.raises(KeyError):
        del m[k1]
    with pytest.raises(TypeError):
        cls(m)  # no copy constructor
    assert "not a key" not in m
    if make is None:
        return

    m[k2] = make(2)
    m[k1] = make(1)
    assert len(m) == 2 and m and k1 in m
    assert list(m) == [k1, k2]
    assert list(m.keys()) == [k1, k2] and len(m.values()) == 2
    assert [(k, key(v)) for k, v in m.items()] == [(k1, key(make(1))), (k2, key(make(2)))]
    assert key(m[k1]) == key(make(1))
    del m[k1]
    assert list(m) == [k2]
    if name == "MapUintString":
        assert repr(m) == "MapUintString{2: 2}"
    else:
        assert repr(m).startswith(f"<ZelStreamsPyth.{name} object at ")


def test_map_values_of_record_type_are_views():
    channels = zel.MapUintHwChannel()
    channels[1] = zel.HwChannel()
    channels[1].ControlParams.FPS = 15
    assert channels[1].ControlParams.FPS == 15

    points = zel.MapUintPoint()
    points[7] = zel.Point2D()
    points[7].x = 9
    assert point_key(points[7]) == (9, 0)


def test_map_views_and_keys_outlive_their_use():
    versions = zel.MapEntitiesIDVersion()
    versions[zel.EEntityVersion.FWVersion] = zel.EEntityVersion()
    key = next(iter(versions))
    del versions[key]
    assert key == zel.EEntityVersion.FWVersion  # a value, not a view of the removed entry

    names = zel.MapUintString()
    names[3] = "c"
    keys, values, items = names.keys(), names.values(), names.items()
    del names
    gc.collect()
    assert (list(keys), list(values), list(items)) == ([3], ["c"], [(3, "c")])
    assert 3 in keys and 4 not in keys


# Element views stay valid: a change that would free or move a viewed element's memory is refused
# with BufferError and changes nothing; once the views are gone the same change goes through.

def roi(i):
    return zel.ROIParams(i, i, i, i)


# name, element factory, how to compare an element
VIEWED_VECTORS = [
    ("VectorROIParams", roi, roi_key),
    ("VectorPCL3DFloat", lambda i: zel.Point3DFloat(i, i, i), xyz_key),
    ("VectorPCL3DFloatRGB", lambda i: zel.Point3DRGB(i, i, i, 1, 2, 3, 4), xyz_key),
]
GROWTHS = [
    ("append", lambda v, make: v.append(make(9))),
    ("insert", lambda v, make: v.insert(1, make(9))),
    ("extend from a list", lambda v, make: v.extend([make(9), make(9)])),
    ("extend from a vector", lambda v, make: v.extend(type(v)([make(9)]))),
]
VIEWS = [
    ("index", lambda v: v[0]),
    ("iteration", lambda v: next(iter(v))),
]


@pytest.mark.parametrize("name, make, key", VIEWED_VECTORS, ids=[c[0] for c in VIEWED_VECTORS])
@pytest.mark.parametrize("grow", [g[1] for g in GROWTHS], ids=[g[0] for g in GROWTHS])
@pytest.mark.parametrize("view_of", [w[1] for w in VIEWS], ids=[w[0] for w in VIEWS])
def test_growing_under_an_element_view_is_refused_only_when_it_would_reallocate(name, make, key, grow, view_of):
    cls = getattr(zel, name)
    v = cls([make(1), make(2), make(3)])
    v.append(make(4))  # grown storage with room to spare
    element = view_of(v)
    allowed = 0
    with pytest.raises(BufferError, match=name):
        for _ in range(100):
            before = len(v)
            grow(v, make)
            allowed += 1
    assert allowed >= 1  # growth within the storage stays allowed
    assert len(v) == before and key(element) == key(make(1)) and key(v[-1]) in (key(make(4)), key(make(9)))
    del element
    grow(v, make)
    v.extend(v)  # from itself
    assert [key(e) for e in v[: len(v) // 2]] == [key(e) for e in v[len(v) // 2:]]


# operation, the same on a list, whether it removes from index 1 or earlier (the view is of v[1])
REMOVALS = [
    ("pop()", lambda v: v.pop(), True),
    ("pop(2)", lambda v: v.pop(2), True),
    ("pop(1)", lambda v: v.pop(1), False),
    ("pop(-4)", lambda v: v.pop(-4), False),
    ("del v[3]", lambda v: v.__delitem__(3), True),
    ("del v[0]", lambda v: v.__delitem__(0), False),
    ("del v[2:]", lambda v: v.__delitem__(slice(2, None)), True),
    ("del v[3::-2]", lambda v: v.__delitem__(slice(3, None, -2)), False),
    ("del v[:1]", lambda v: v.__delitem__(slice(None, 1)), False),
    ("del v[::2]", lambda v: v.__delitem__(slice(None, None, 2)), False),
    ("del v[1:1]", lambda v: v.__delitem__(slice(1, 1)), True),
    ("clear", lambda v: v.clear(), False),
]


@pytest.mark.parametrize("remove, allowed", [r[1:] for r in REMOVALS], ids=[r[0] for r in REMOVALS])
def test_removing_a_viewed_or_later_element_is_refused(remove, allowed):
    v = zel.VectorROIParams([roi(i) for i in range(4)])
    expected = list(range(4))
    remove(expected)
    element = v[1]
    if allowed:
        remove(v)
    else:
        with pytest.raises(BufferError, match="VectorROIParams"):
            remove(v)
        assert [roi_key(e)[0] for e in v] == list(range(4))
        assert roi_key(element) == (1, 1, 1, 1)
        del element
        remove(v)
    assert [roi_key(e)[0] for e in v] == expected
    if allowed:
        assert roi_key(element) == (1, 1, 1, 1)


def test_assigning_an_element_works_in_place_under_its_view():
    v = zel.VectorROIParams([roi(1), roi(2)])
    element = v[0]
    v[0] = roi(5)
    assert roi_key(element) == (5, 5, 5, 5)
    v[0:2] = zel.VectorROIParams([roi(6), roi(7)])
    assert roi_key(element) == (6, 6, 6, 6)

    points = zel.MapUintPoint()
    points[7] = zel.Point2D(1, 2)
    point = points[7]
    points[7] = zel.Point2D(3, 4)
    assert point_key(point) == (3, 4)
    faster = zel.HwChannel()
    faster.ControlParams.FPS = 30
    channels = zel.MapUintHwChannel()
    channels[1] = zel.HwChannel()
    channel = channels[1]
    channels[1] = faster
    assert channel.ControlParams.FPS == 30


# name, value factory, how to compare a value
VIEWED_MAPS = [
    ("MapUintPoint", lambda i: zel.Point2D(i, i), point_key),
    ("MapUintHwChannel", lambda i: zel.HwChannel(), id_key),
    ("MapUintSensorParams", lambda i: zel.SensorParams(), id_key),
    ("MapUintChannelControl", lambda i: zel.ChannelControlParams(), fps_key),
]
# a view of the value at key 1 (the first key)
MAP_VIEWS = [
    ("index", lambda m: m[1]),
    ("values", lambda m: next(iter(m.values()))),
    ("items", lambda m: next(iter(m.items()))[1]),
]


@pytest.mark.parametrize("name, make, key", VIEWED_MAPS, ids=[c[0] for c in VIEWED_MAPS])
@pytest.mark.parametrize("view_of", [w[1] for w in MAP_VIEWS], ids=[w[0] for w in MAP_VIEWS])
def test_erasing_a_viewed_map_entry_is_refused(name, make, key, view_of):
    m = getattr(zel, name)()
    m[1] = make(1)
    m[2] = make(2)
    value = view_of(m)
    with pytest.raises(BufferError, match=name):
        del m[1]
    assert list(m) == [1, 2] and key(value) == key(make(1))
    del m[2]  # an entry without a view
    del value
    del m[1]
    assert len(m) == 0


# a field view of a channel, how to read it
FIELD_VIEWS = [
    ("ControlParams", lambda channel: channel.ControlParams, fps_key),
    ("ControlParams.AvailableImageFormats", lambda channel: channel.ControlParams.AvailableImageFormats, list),
    ("SensorsID", lambda channel: channel.SensorsID, list),
]


@pytest.mark.parametrize("field_of, read", [f[1:] for f in FIELD_VIEWS], ids=[f[0] for f in FIELD_VIEWS])
def test_a_view_of_an_element_field_protects_the_element(field_of, read):
    channels = zel.MapUintHwChannel()
    channels[1] = zel.HwChannel()
    field = field_of(channels[1])
    with pytest.raises(BufferError, match="MapUintHwChannel"):
        del channels[1]
    assert read(field) == read(field_of(zel.HwChannel()))
    del field
    del channels[1]
    assert len(channels) == 0


# name, six elements
VALUE_VECTORS = [
    ("VectorUint", list(range(6))),
    ("VectorChar", [-3, -2, -1, 0, 1, 2]),
    ("VectorDouble", [0.5 * i for i in range(6)]),
    ("VectorString", list("abcdef")),
    ("VectorImageFormat", [zel.EImageFormat.Depth, zel.EImageFormat.RGB] * 3),
    ("Vector3Dim16bit", [[[i], [i + 1]] for i in range(6)]),
]
SLICES = [slice(None, None, -2), slice(5, None, -2), slice(4, 0, -3), slice(None, None, -1), slice(None, None, 2),
          slice(1, 5), slice(-2, None), slice(3, 3), slice(1, None, 4)]


@pytest.mark.parametrize("name, elements", VALUE_VECTORS, ids=[c[0] for c in VALUE_VECTORS])
@pytest.mark.parametrize("selected", SLICES, ids=[f"[{s.start}:{s.stop}:{s.step}]" for s in SLICES])
def test_deleting_a_slice_removes_exactly_what_it_selects(name, elements, selected):
    v, expected = getattr(zel, name)(elements), list(elements)
    del v[selected]
    del expected[selected]
    assert list(v) == expected


def test_value_elements_have_no_views_and_need_no_guard():
    numbers = zel.VectorUint([1, 2])
    first = numbers[0]
    numbers.clear()
    numbers.extend(range(100))
    formats = zel.VectorImageFormat([zel.EImageFormat.Depth])
    kept = formats[0]
    del formats[0]
    names = zel.MapUintString()
    names[1] = "a"
    name = names[1]
    del names[1]
    assert (first, kept, name) == (1, zel.EImageFormat.Depth, "a") and len(numbers) == 100
