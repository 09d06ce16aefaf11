"""Integer elements: "VectorUint", "VectorChar" and the three plane containers take integers of
their range, as Python ints or NumPy integer scalars and arrays of any layout, and refuse floats
of every kind and numbers out of range with TypeError, whichever operation takes the element."""
import json
import os
import subprocess
import sys

import numpy as np
import pytest

import ZelStreamsPyth as zel
from nested_sources import PLANE_CONTAINERS, array_cases, built_cases, source

TESTS = os.path.dirname(os.path.abspath(__file__))

# Python class -> (smallest, largest, whether its elements are planes of integers).
INTEGER_CONTAINERS = {
    "VectorUint": (0, 2 ** 32 - 1, False),
    "VectorChar": (-128, 127, False),
    "Vector3Dim8bit>": (0, 255, True),
    "Vector3Dim16bit": (0, 65535, True),
    "Vector3Dim32bit": (0, 2 ** 32 - 1, True),
}
NAMES = list(INTEGER_CONTAINERS)


# --- nested data as users hand it over, converted in a process of its own -------------------------

@pytest.fixture(scope="module")
def converted():
    """What every nested source gave in every plane-converting operation (nested_sources.py)."""
    run = subprocess.run([sys.executable, os.path.join(TESTS, "nested_sources.py")], capture_output=True,
                         text=True, timeout=300, cwd=TESTS)
    assert run.returncode == 0, f"the converting process ended with {run.returncode}:\n{run.stderr[-4000:]}"
    return json.loads(run.stdout)


CASES = list(array_cases()) + list(built_cases())


@pytest.mark.parametrize("name, case", CASES, ids=[f"{name}-{case}" for name, case in CASES])
def test_plane_containers_convert_every_source_in_every_operation(converted, name, case):
    _, expected = source(name, case)
    assert converted[f"{name}|{case}"] == {
        "construct": expected, "extend": expected, "append": expected, "insert": expected,
        "setitem": expected, "contains": [True] * len(expected),
        "count": [expected.count(plane) for plane in expected], "remove": [],
    }


# --- refusals ----------------------------------------------------------------------------------------

def element_and_elements(name, value, kind):
    """One element holding `value` and an iterable of elements holding it (after a good one), made
    the way `kind` says: Python objects, a NumPy scalar of that dtype in a list, or NumPy arrays of
    that dtype."""
    planes = INTEGER_CONTAINERS[name][2]
    if kind == "python":
        return ([[1, value]], [[[1]], [[1, value]]]) if planes else (value, [1, value])
    dtype = np.dtype(kind)
    scalar = dtype.type(value)
    return ([[1, scalar]], np.array([[[1, value]]], dtype)) if planes else (scalar, np.array([1, value], dtype))


def array_element(value, kind):
    """For the plane containers, an element that is itself an array of `kind`."""
    return np.array([[1, value], [2, 3]], dtype=kind)


OPERATIONS = {
    "construct": lambda v, element, elements: type(v)(elements),
    "extend": lambda v, element, elements: v.extend(elements),
    "append": lambda v, element, elements: v.append(element),
    "insert": lambda v, element, elements: v.insert(0, element),
    "setitem": lambda v, element, elements: v.__setitem__(-1, element),
    "contains": lambda v, element, elements: element in v,
    "count": lambda v, element, elements: v.count(element),
    "remove": lambda v, element, elements: v.remove(element),
}


def holding_one(name):
    good = [[1]] if INTEGER_CONTAINERS[name][2] else 1
    return getattr(zel, name)([good])


def check_refused(name, element, elements, operation):
    v = holding_one(name)
    before = list(v)
    with pytest.raises(TypeError, match=f"^{name}"):
        OPERATIONS[operation](v, element, elements)
    assert list(v) == before


# value, how it is made
FLOATS = [
    (2.0, "python"), (2.5, "python"), (2.7, "float16"), (2.0, "float32"), (255.9, "float32"), (3.0, "float64"),
    (1.0, "longdouble"),
]


@pytest.mark.parametrize("operation", OPERATIONS)
@pytest.mark.parametrize("value, kind", FLOATS, ids=[f"{kind}-{value}" for value, kind in FLOATS])
@pytest.mark.parametrize("name", NAMES)
def test_floats_are_refused_whatever_their_value(name, value, kind, operation):
    element, elements = element_and_elements(name, value, kind)
    check_refused(name, element, elements, operation)
    if INTEGER_CONTAINERS[name][2] and kind != "python":
        check_refused(name, array_element(value, kind), [array_element(value, kind)], operation)


def out_of_range(name):
    """Values just outside each end of the range, far outside it, and of 64-bit NumPy types."""
    smallest, largest, _ = INTEGER_CONTAINERS[name]
    python = [(smallest - 1, "python"), (largest + 1, "python"), (2 ** 64, "python"), (-2 ** 70, "python")]
    numpy = [(smallest - 1, "int64"), (largest + 1, "int64"), (largest + 1, "uint64")]
    return python + numpy


RANGE_CASES = [(name, value, kind) for name in NAMES for value, kind in out_of_range(name)]


@pytest.mark.parametrize("operation", OPERATIONS)
@pytest.mark.parametrize("name, value, kind", RANGE_CASES, ids=[f"{n}-{k}-{v}" for n, v, k in RANGE_CASES])
def test_numbers_out_of_range_are_refused(name, value, kind, operation):
    element, elements = element_and_elements(name, value, kind)
    check_refused(name, element, elements, operation)
    if INTEGER_CONTAINERS[name][2] and kind != "python":
        check_refused(name, array_element(value, kind), [array_element(value, kind)], operation)


@pytest.mark.parametrize("name", NAMES)
def test_a_refusal_names_the_container_the_value_and_the_range(name):
    smallest, largest, planes = INTEGER_CONTAINERS[name]
    with pytest.raises(TypeError) as info:
        getattr(zel, name)().append([[np.float32(2.5)]] if planes else np.float32(2.5))
    assert str(info.value).endswith(f"np.float32(2.5) is not an integer from {smallest} to {largest}")
    with pytest.raises(TypeError) as info:
        getattr(zel, name)([[[1]], [[1, largest + 1]]] if planes else [1, largest + 1])
    assert str(info.value).startswith(f"{name} element 1: ")


# --- integral values of every integer type --------------------------------------------------------

INTEGER_DTYPES = sorted({np.dtype(code).name for code in np.typecodes["AllInteger"]},
                        key=lambda name: (np.dtype(name).itemsize, name))


def values_for(name, dtype):
    """The ends of the range both the container and the dtype hold."""
    smallest, largest, _ = INTEGER_CONTAINERS[name]
    info = np.iinfo(dtype)
    return max(smallest, int(info.min)), min(largest, int(info.max))


@pytest.mark.parametrize("dtype", INTEGER_DTYPES)
@pytest.mark.parametrize("name", NAMES)
def test_integral_numpy_values_are_taken_by_every_operation(name, dtype):
    low, high = values_for(name, dtype)
    scalar = np.dtype(dtype).type
    planes = INTEGER_CONTAINERS[name][2]

    def element(value):
        """A plane with an array row and a row holding a NumPy scalar, or a NumPy scalar."""
        return [np.array([value, high], dtype=dtype), [scalar(low)]] if planes else scalar(value)

    def read(value):
        return [[value, high], [low]] if planes else value

    items = np.array([[[low, high]]], dtype=dtype) if planes else np.array([low, high], dtype=dtype)
    v, mirror = getattr(zel, name)(items), [[[low, high]]] if planes else [low, high]
    assert list(v) == mirror
    v.extend(items)
    mirror.extend(mirror)
    v.append(element(high))
    mirror.append(read(high))
    v.insert(0, element(low))
    mirror.insert(0, read(low))
    v[1] = element(high)
    mirror[1] = read(high)
    assert list(v) == mirror
    assert (element(high) in v, v.count(element(high))) == (True, mirror.count(read(high)))
    v.remove(element(high))
    mirror.remove(read(high))
    assert list(v) == mirror


def test_python_ints_and_index_objects_are_integers():
    class Index:
        def __index__(self):
            return 7

    v = zel.VectorUint([True, 2, Index()])
    assert list(v) == [1, 2, 7]
    assert zel.VectorChar([np.array(-5)])[0] == -5  # an integer array of no dimension
    with pytest.raises(TypeError):
        zel.VectorChar([np.array([-5])])  # but not one of a dimension


@pytest.mark.parametrize("name", PLANE_CONTAINERS)
@pytest.mark.parametrize("plane", [[1, 2], [[[1]]], "ab", [b"ab"], [["a"]], [[None]], 5, None, [np.array(3)],
                                   {1: 2}, [{1, 2}]],
                         ids=["flat", "too-deep", "text", "row-of-bytes", "row-of-text", "none-item", "number",
                              "none", "row-of-no-dimension", "dict", "row-of-set"])
def test_a_plane_is_a_sequence_of_sequences_of_integers(name, plane):
    for operation in OPERATIONS:
        check_refused(name, plane, [plane], operation)


def test_an_error_raised_while_reading_an_element_reaches_the_caller():
    class Broken:
        def __len__(self):
            return 1

        def __getitem__(self, i):
            raise KeyError("broken row")

    with pytest.raises(KeyError, match="broken row"):
        zel.Vector3Dim16bit([Broken()])
    with pytest.raises(KeyError, match="broken row"):
        zel.Vector3Dim16bit().append([Broken()])
