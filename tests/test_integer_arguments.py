"""Integers taken outside the containers' elements (parameters, property setters, record
constructors, map keys) convert as the elements do (test_integer_elements.py): an int or an object
with __index__ (NumPy's integer scalars) in the C++ type's range is taken; a float of any kind,
NumPy's included, any other number without __index__ and a value out of range are refused with
TypeError, and nothing reaches the device, the record or the map."""
import decimal
import fractions

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import sensor_op

U16 = (0, 2 ** 16 - 1)
U32 = (0, 2 ** 32 - 1)
U64 = (0, 2 ** 64 - 1)
I32 = (-2 ** 31, 2 ** 31 - 1)


class Index:
    """An integer by its __index__ alone."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value

    def __repr__(self):
        return f"Index({self.value})"


def journaled(op, position):
    """The integers that the SDK operation `op` received as its argument at `position`."""
    return [int(args[position]) for _, args in sim.journal(op)]


# Each entry point: its range, and, made anew for each test, `take(value)` passing the value where
# the integer goes and `received()` listing the integers that arrived there so far.

class CreateDepthStream:
    span = U32

    def __init__(self):
        self.sensor = zel.ZelSensor("sim")

    def take(self, value):
        self.sensor.CreateDepthStream(value)

    def received(self):
        return [int(args[1]) for _, args in sim.journal(sensor_op("CreateDepthStream")) if args[0] == "channel"]


class SetFrameTimeout:
    span = U32

    def __init__(self):
        self.stream = zel.ZelSensor("sim").CreateDepthStream()

    def take(self, value):
        self.stream.SetFrameTimeout(value)

    def received(self):
        return journaled("CDepthStream::SetFrameTimeout", 0)


class RecordCount:
    span = U64

    def __init__(self):
        self.stream = zel.ZelSensor("sim").CreateDepthStream()

    def take(self, value):
        self.stream.Record("rec", "", value)

    def received(self):
        return journaled("CDepthStream::Record", 2)


class SensorId:
    span = U16

    def __init__(self):
        self.sensor = zel.ZelSensor("sim")

    def take(self, value):
        try:
            self.sensor.SetSensorControlParams(zel.SensorControlParams(), value)
        except RuntimeError:
            pass  # the device has no sensor of that id, which it received all the same

    def received(self):
        return journaled(sensor_op("SetSensorControlParams"), 0)


class CalibrationSecond:
    """A signed parameter."""
    span = I32

    def __init__(self):
        self.sensor = zel.ZelSensor("sim")

    def take(self, value):
        self.sensor.GetCalibrationData(zel.CalibrationData(), 1, value)

    def received(self):
        return journaled(sensor_op("GetCalibrationData"), 1)


class ChannelFPS:
    span = U32

    UNSET = 11  # a value no test passes

    def __init__(self):
        self.record = zel.ChannelControlParams()
        self.record.FPS = self.UNSET

    def take(self, value):
        self.record.FPS = value

    def received(self):
        return [] if self.record.FPS == self.UNSET else [self.record.FPS]


class Point2DX:
    span = U32

    def __init__(self):
        self.made = []

    def take(self, value):
        self.made.append(zel.Point2D(value, 1))

    def received(self):
        return [point.x for point in self.made]


class Point2DY(Point2DX):
    def take(self, value):
        self.made.append(zel.Point2D(1, value))

    def received(self):
        return [point.y for point in self.made]


class MapSetItem:
    span = U32

    def __init__(self):
        self.map = zel.MapUintPoint()

    def take(self, value):
        self.map[value] = zel.Point2D(1, 2)

    def received(self):
        return list(self.map)


KEYS = [0, 3, 2 ** 32 - 1]  # the value the tests pass and the ends of the range


class MapGetItem:
    """Each key's value holds the key, so a look-up tells which key it found."""
    span = U32

    def __init__(self):
        self.map = zel.MapUintPoint()
        for key in KEYS:
            self.map[key] = zel.Point2D(key, 0)
        self.found = []

    def take(self, value):
        self.found.append(self.map[value].x)

    def received(self):
        return self.found


class MapDelItem:
    span = U32
    kind = "MapUintPoint"  # its values are viewed, so its deletion is the guarded one

    def __init__(self):
        self.map = getattr(zel, self.kind)()
        for key in KEYS:
            self.map[key] = zel.Point2D(key, 0) if self.kind == "MapUintPoint" else str(key)

    def take(self, value):
        del self.map[value]

    def received(self):
        return [key for key in KEYS if key not in list(self.map)]


class StringMapDelItem(MapDelItem):
    kind = "MapUintString"


ENTRIES = {
    "CreateDepthStream": CreateDepthStream,
    "SetFrameTimeout": SetFrameTimeout,
    "Record count": RecordCount,
    "SetSensorControlParams sensor id": SensorId,
    "GetCalibrationData second": CalibrationSecond,
    "ChannelControlParams.FPS": ChannelFPS,
    "Point2D x": Point2DX,
    "Point2D y": Point2DY,
    "map[key] = value": MapSetItem,
    "map[key]": MapGetItem,
    "del map[key]": MapDelItem,
    "del string map[key]": StringMapDelItem,
}

# Floats of every kind, fractional and integral (3 is a key of the maps above), and numbers that
# int() would cut but that have no __index__.
FLOATS = [
    np.float32(2.7), np.float16(2.7), np.longdouble(2.7), 2.7, np.float64(2.7),
    np.float32(3.0), np.float16(3.0), np.longdouble(3.0), 3.0, np.float64(3.0),
    np.array(3.0, dtype=np.float32), fractions.Fraction(7, 2), decimal.Decimal("3"),
]
FLOAT_IDS = [repr(value) for value in FLOATS]


def refused(entry, value):
    before = entry.received()
    with pytest.raises(TypeError):
        entry.take(value)
    assert entry.received() == before


@pytest.mark.parametrize("value", FLOATS, ids=FLOAT_IDS)
@pytest.mark.parametrize("name", ENTRIES)
def test_floats_are_refused_whatever_their_value(name, value):
    refused(ENTRIES[name](), value)


def out_of_range(span):
    low, high = span
    values = [low - 1, high + 1, 2 ** 64, -2 ** 70]
    return values + [np.int64(v) for v in (low - 1, high + 1) if -2 ** 63 <= v < 2 ** 63]


RANGE_CASES = [(name, value) for name, entry in ENTRIES.items() for value in out_of_range(entry.span)]


@pytest.mark.parametrize("name, value", RANGE_CASES, ids=[f"{n}-{v!r}" for n, v in RANGE_CASES])
def test_values_out_of_range_are_refused(name, value):
    refused(ENTRIES[name](), value)


INTEGERS = [int, np.int64, np.uint16, np.int8, Index, np.array]


@pytest.mark.parametrize("make", INTEGERS, ids=["int", "int64", "uint16", "int8", "index", "array"])
@pytest.mark.parametrize("name", ENTRIES)
def test_ints_and_index_objects_are_taken(name, make):
    entry = ENTRIES[name]()
    entry.take(make(3))
    assert entry.received() == [3]


def ends(span):
    """Each end of the range as an int and as the NumPy scalar of 64 bits that holds it."""
    return [make(end) for end in span for make in (int, np.int64 if end < 0 else np.uint64)]


END_CASES = [(name, value) for name, entry in ENTRIES.items() for value in ends(entry.span)]


@pytest.mark.parametrize("name, value", END_CASES, ids=[f"{n}-{v!r}" for n, v in END_CASES])
def test_the_ends_of_the_range_are_taken(name, value):
    entry = ENTRIES[name]()
    entry.take(value)
    assert entry.received()[-1] == int(value)


# --- membership: no TypeError, as for any other object that is not a key ------------------------

@pytest.mark.parametrize("view", ["map", "keys"])
def test_only_integers_are_keys_in_a_membership_test(view):
    m = zel.MapUintPoint()
    m[3] = zel.Point2D(3, 3)
    keys = m if view == "map" else m.keys()
    assert [value in keys for value in FLOATS] == [False] * len(FLOATS)
    assert [make(3) in keys for make in INTEGERS] == [True] * len(INTEGERS)
    assert [make(4) in keys for make in INTEGERS] == [False] * len(INTEGERS)


# --- a vector's index: an integer parameter like the others ----------------------------------------

INDEXED = {
    "v[i]": lambda v, i: v[i],
    "v[i] = x": lambda v, i: v.__setitem__(i, 9),
    "del v[i]": lambda v, i: v.__delitem__(i),
    "v.insert(i, x)": lambda v, i: v.insert(i, 9),
    "v.pop(i)": lambda v, i: v.pop(i),
}


@pytest.mark.parametrize("operation", INDEXED)
def test_a_vector_index_is_an_integer(operation):
    """A float index raises TypeError and changes nothing, as for a list; an integer of any kind
    reaches the element."""
    v = zel.VectorUint([1, 2, 3])
    for value in FLOATS:
        with pytest.raises(TypeError):
            INDEXED[operation](v, value)
        assert list(v) == [1, 2, 3]
    for make in INTEGERS:
        mirror, v = [1, 2, 3], zel.VectorUint([1, 2, 3])
        assert INDEXED[operation](v, make(1)) == INDEXED[operation](mirror, 1)
        assert list(v) == mirror
