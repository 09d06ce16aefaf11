"""Containers changed by Python code that runs in the middle of an operation on them: the body of a
loop over the container, or the conversion of an element argument (__index__, __float__, a nested
sequence's __getitem__). The operation must see the container as that code left it, never memory
that the container has let go; the iteration cases run in a child process, where reading freed
memory may crash."""
import pytest

import ZelStreamsPyth as zel
from child_process import run_script

# The element factories and keys below, shared with the child processes.
PRELUDE = """
import ZelStreamsPyth as zel


def roi(i):
    return zel.ROIParams(i, i + 1, i + 2, i + 3)


def roi_key(r):
    return r.ROITopLeft.x, r.ROITopLeft.y, r.ROIBottomRight.x, r.ROIBottomRight.y


def point_key(p):
    return p.x, p.y


FORMATS = [zel.EImageFormat.Depth, zel.EImageFormat.RGB]
# name: (the element made from a number, how to compare an element)
VECTORS = {
    "VectorUint": (lambda i: i, lambda x: x),
    "VectorDouble": (lambda i: i + 0.5, lambda x: x),
    "VectorChar": (lambda i: i % 128, lambda x: x),
    "Vector3Dim16bit": (lambda i: [[i, i + 1], [i + 2]], lambda x: x),
    "VectorString": (lambda i: "element %d of the vector, longer than a short string" % i, lambda x: x),
    "VectorImageFormat": (lambda i: FORMATS[i % len(FORMATS)], lambda x: x),
    "VectorROIParams": (roi, roi_key),
}
MAPS = {
    "MapUintString": (lambda i: i, lambda i: "value %d of the map, longer than a short string" % i, lambda x: x),
    "MapUintPoint": (lambda i: i, lambda i: zel.Point2D(i, i + 1), point_key),
    "MapUintSensorParams": (lambda i: i, lambda i: zel.SensorParams(), lambda x: type(x).__name__),
}
# how to iterate a map, and what of an entry (key, value) each step hands out
PARTS = {
    "iter": (lambda m: iter(m), lambda k, v: k),
    "keys": (lambda m: iter(m.keys()), lambda k, v: k),
    "values": (lambda m: iter(m.values()), lambda k, v: v),
    "items": (lambda m: iter(m.items()), lambda k, v: (k, v)),
}
"""
exec(PRELUDE)

GROWN = 5000  # enough new elements to move the vector's memory


def run_case(body):
    run_script(PRELUDE + body + "\nprint('ok')\n", timeout=120)


# how the loop's body changes the vector of the elements 0 to 5 on the first step, and how many
# elements the iteration hands out in all: the first, then those from index 1 of the changed vector
VECTOR_CHANGES = {
    "extend, moving the elements": ("v.extend([make(100 + i) for i in range(%d)])" % GROWN, 6 + GROWN),
    "clear and refill with fewer": ("v.clear(); v.extend([make(50), make(51)])", 2),
    "clear and refill with more": ("v.clear(); v.extend([make(50 + i) for i in range(%d)])" % GROWN, GROWN),
    "delete the rest": ("del v[1:]", 1),
    "delete the current and the next": ("del v[0:2]", 4),
}


@pytest.mark.parametrize("change", VECTOR_CHANGES, ids=list(VECTOR_CHANGES))
@pytest.mark.parametrize("name", VECTORS, ids=list(VECTORS))
def test_a_vector_changed_during_iteration_hands_out_only_elements_it_holds(name, change):
    """Each step hands out the element at the next index of the vector as it is then (what a list
    does); an exhausted iterator stays exhausted when the vector grows again."""
    statement, count = VECTOR_CHANGES[change]
    run_case(f"""
make, key = VECTORS[{name!r}]
v = zel.{name}([make(i) for i in range(6)])
seen = []
it = iter(v)
for x in it:
    seen.append(key(x))
    del x  # a view of an element of class type would refuse the change
    if len(seen) == 1:
        {statement}
expected = [key(make(0))] + [key(v[i]) for i in range(1, len(v))]
assert seen == expected and len(seen) == {count}, (seen[:10], expected[:10], len(seen), len(expected))
v.extend([make(7)] * {GROWN})
assert next(it, None) is None
""")


# how the loop's body changes the map on the first step: (statement, whether the size changes)
MAP_CHANGES = {
    "delete the current entry": ("del m[first]", True),
    "delete later entries": ("for k in list(m)[3:]: del m[k]", True),
    "add entries": ("for i in range(100, 200): m[key_of(i)] = value_of(i)", True),
    "delete all and refill to the same size": (
        "for k in list(m): del m[k]\nfor i in range(100, 110): m[key_of(i)] = value_of(i)", False),
}


@pytest.mark.parametrize("change", MAP_CHANGES, ids=list(MAP_CHANGES))
@pytest.mark.parametrize("part", PARTS, ids=list(PARTS))
@pytest.mark.parametrize("name", MAPS, ids=list(MAPS))
def test_a_map_changed_during_iteration_raises_or_hands_out_only_entries_it_holds(name, part, change):
    """A change of the map's size makes the next step raise RuntimeError, as a dict does; after a
    change that keeps the size, each step hands out an entry the map holds then."""
    statement, resized = MAP_CHANGES[change]
    run_case(f"""
key_of, value_of, value_key = MAPS[{name!r}]
iterate, part_of = PARTS[{part!r}]
m = zel.{name}()
for i in range(10):
    m[key_of(i)] = value_of(i)
first = key_of(0)
seen, error = [], None
it = iterate(m)
try:
    for x in it:
        seen.append(x if {part!r} in ("iter", "keys") else value_key(x) if {part!r} == "values"
                    else (x[0], value_key(x[1])))
        del x  # a view of a value of class type would refuse the deletion
        if len(seen) == 1:
{chr(10).join("            " + line for line in statement.splitlines())}
except RuntimeError as e:
    error = str(e)
if {resized!r}:
    assert error == "{name} changed size during iteration" and len(seen) == 1, (error, seen)
    assert next(it, None) is None  # and it stays at its end
else:
    assert error is None, error
    held = [part_of(k, value_key(m[k])) for k in m]
    assert seen[1:] == held and len(seen) == 11, (seen, held)
""")


class Number:
    """A number whose conversion (__index__ for an integer, __float__ for a float) runs `change`
    first."""

    def __init__(self, value, change):
        self.value, self.change = value, change

    def __index__(self):
        self.change()
        return int(self.value)

    def __float__(self):
        self.change()
        return float(self.value)


class Rows:
    """A plane whose rows are read through __getitem__, the first read running `change` first."""

    def __init__(self, rows, change):
        self.rows, self.change = rows, change

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, i):
        if i == 0 and self.change:
            self.change, change = None, self.change
            change()
        return self.rows[i]


# name, what an element argument is made of, the number that made it
CONVERTING = [
    ("VectorUint", lambda i, change: Number(i, change), lambda i: i),
    ("VectorChar", lambda i, change: Number(i, change), lambda i: i),
    ("Vector3Dim16bit", lambda i, change: Rows([[i], [i, i]], change), lambda i: [[i], [i, i]]),
    ("VectorDouble", lambda i, change: Number(float(i), change), lambda i: float(i)),
]


def refill(v, element, count):
    """A change of `v`: emptied, then filled with `count` copies of `element`."""

    def change():
        v.clear()
        v.extend([element] * count)

    return change


def outcome(operation, *arguments):
    """What `operation` returns, or the class of the exception it raises."""
    try:
        return operation(*arguments)
    except Exception as e:
        return type(e)


# operation, the number of 7s that the argument's conversion puts in place of the vector's 60
# elements 0..59 (1: in their memory; GROWN: in new memory), what the operation does with the
# vector and the argument (40, or 7 where it ends in 7), the result and elements expected
OPERATIONS = [
    ("in, refilled in place", 1, lambda v, x: x in v, False, [7]),
    ("in, refilled elsewhere", GROWN, lambda v, x: x in v, False, [7] * GROWN),
    ("count, refilled in place", 1, lambda v, x: v.count(x), 0, [7]),
    ("count, refilled elsewhere", GROWN, lambda v, x: v.count(x), 0, [7] * GROWN),
    ("remove, refilled in place", 2, lambda v, x: outcome(v.remove, x), ValueError, [7, 7]),
    ("remove, refilled elsewhere", GROWN, lambda v, x: outcome(v.remove, x), ValueError, [7] * GROWN),
    ("remove 7", 3, lambda v, x: v.remove(x), None, [7, 7]),
    ("append", 1, lambda v, x: v.append(x), None, [7, 40]),
    ("insert", 1, lambda v, x: v.insert(1, x), None, [7, 40]),
    ("assign to an index", 1, lambda v, x: v.__setitem__(0, x), None, [40]),
]


@pytest.mark.parametrize("operation", [o[0] for o in OPERATIONS])
@pytest.mark.parametrize("name", [c[0] for c in CONVERTING])
def test_an_operation_sees_the_vector_as_its_arguments_conversion_left_it(name, operation):
    """The argument converts first; the operation then reads the vector afresh (before, a search
    could run over the 60 elements in memory the conversion had let go)."""
    run_case(f"""
import test_container_changes as t
name, argument, make = next(c for c in t.CONVERTING if c[0] == {name!r})
_, count, apply, result, elements = next(o for o in t.OPERATIONS if o[0] == {operation!r})
v = getattr(zel, name)([make(i) for i in range(60)])
number = 7 if {operation!r}.endswith(" 7") else 40
got = apply(v, argument(number, t.refill(v, make(7), count)))
assert (got, list(v)) == (result, [make(i) for i in elements]), (got, list(v)[:5], len(v))
""")


class Unconvertible:
    """No element of any container."""


# name, elements before, the first item of "extend" (given the vector; it may change the vector
# in its conversion), what the vector holds after the failure
FAILING_EXTENDS = [
    ("VectorUint", [1, 2], lambda v: Number(5, refill(v, 9, 1)), [9]),
    ("VectorChar", [1, 2], lambda v: Number(5, refill(v, 9, 1)), [9]),
    ("Vector3Dim16bit", [[[1]]], lambda v: Rows([[5]], refill(v, [[9]], 1)), [[[9]]]),
    ("VectorDouble", [1.0, 12.0, 13.0, 14.0], lambda v: Number(5.0, refill(v, 9.0, 1)), [9.0]),
    ("VectorDouble", [1.0, 12.0], lambda v: 5.0, [1.0, 12.0]),
    ("VectorString", ["a"], lambda v: "b", ["a"]),
    ("VectorImageFormat", [zel.EImageFormat.Depth], lambda v: zel.EImageFormat.RGB, [zel.EImageFormat.Depth]),
    ("VectorROIParams", [roi(1)], lambda v: roi(2), [roi_key(roi(1))]),
]


@pytest.mark.parametrize("name, before, first, after", FAILING_EXTENDS,
                         ids=[f"{c[0]}-{i}" for i, c in enumerate(FAILING_EXTENDS)])
@pytest.mark.parametrize("bad", [Unconvertible(), None, "x", [object()]], ids=["object", "None", "text", "list"])
def test_extend_with_an_item_that_does_not_convert_raises_type_error_and_adds_nothing(name, before, first, after,
                                                                                      bad):
    """Every item converts before the vector changes, so a failure leaves the vector as the earlier
    conversions left it, and holds no element that nobody put in it."""
    if name == "VectorString" and bad == "x":
        bad = 5
    v = getattr(zel, name)(before)
    with pytest.raises(TypeError, match=f"{name} element 1: "):
        v.extend([first(v), bad])
    held = [roi_key(e) for e in v] if name == "VectorROIParams" else list(v)
    assert held == after


# what an operation does with the vector and a slice from 8 on, the result and elements expected:
# after the slice's bound has emptied the vector of the elements 0..9 and put 7 in it
SLICINGS = [
    ("read", lambda v, s: [e for e in v[s]], [], [7]),
    ("assign", lambda v, s: v.__setitem__(s, type(v)()), None, [7]),
    ("delete", lambda v, s: v.__delitem__(s), None, [7]),
]


@pytest.mark.parametrize("operation", [o[0] for o in SLICINGS])
@pytest.mark.parametrize("name", ["VectorString", "VectorUint", "Vector3Dim16bit", "VectorROIParams"])
def test_a_slice_selects_from_the_vector_as_its_bounds_conversion_left_it(name, operation):
    """A slice's bounds convert through __index__ first; the slice then selects from the vector
    as that left it (before, it selected from the ten elements the vector no longer held)."""
    run_case(f"""
import test_container_changes as t
make, key = VECTORS[{name!r}]
_, apply, result, elements = next(o for o in t.SLICINGS if o[0] == {operation!r})
v = zel.{name}([make(i) for i in range(10)])
got = apply(v, slice(t.Number(8, t.refill(v, make(7), 1)), None))
assert (got, [key(e) for e in v]) == (result, [key(make(i)) for i in elements]), (got, len(v))
""")
