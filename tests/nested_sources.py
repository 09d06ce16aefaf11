"""Nested data for the three plane containers as users hand it over: NumPy arrays of every integer
dtype in several memory layouts, and Python sequences that build their planes, rows and items anew
on every access. Run as a script, it puts every source through every operation that converts a
plane and prints what each gave, as JSON: conversions that read freed memory end that process,
not the test run."""
import json

import numpy as np

# Python class -> element bits.
PLANE_CONTAINERS = {"Vector3Dim8bit>": 8, "Vector3Dim16bit": 16, "Vector3Dim32bit": 32}
INTEGER_DTYPES = sorted({np.dtype(code).name for code in np.typecodes["AllInteger"]},
                        key=lambda name: (np.dtype(name).itemsize, name))
SHAPE = (2, 3, 4)


def ramp(bits, dtype):
    """SHAPE values that fit both the container and the dtype, ending with the largest that does."""
    top = min((1 << bits) - 1, int(np.iinfo(dtype).max))
    values = np.arange(int(np.prod(SHAPE)), dtype=np.uint64) * 37 % (top + 1)
    values[-1] = top
    return values.astype(dtype).reshape(SHAPE)


def negative_strides(a):
    flipped = a[::-1, ::-1, ::-1].copy()
    return flipped[::-1, ::-1, ::-1]


def strided(a):
    spread = np.zeros((4, 6, 8), dtype=a.dtype)
    spread[::2, ::2, ::2] = a
    return spread[::2, ::2, ::2]


# Layout name -> the array (or a list made of its parts) holding the values of `a`.
LAYOUTS = {
    "contiguous": lambda a: a,
    "fortran-order": np.asfortranarray,
    "strided": strided,
    "negative-strides": negative_strides,
    "broadcast-rows": lambda a: np.broadcast_to(a[:, :1, :], a.shape),
    "list-of-planes": list,
    "lists-of-rows": lambda a: [list(plane) for plane in a],
}


class BuiltOnAccess:
    """A sequence of `length` items whose item i is a new object `make(i)` on every access;
    nothing but the caller holds it. Python iterates it through __getitem__."""

    def __init__(self, length, make):
        self.length, self.make = length, make

    def __len__(self):
        return self.length

    def __getitem__(self, i):
        if not 0 <= i < self.length:
            raise IndexError(i)
        return self.make(i)


class BuiltOnIteration(BuiltOnAccess):
    """The same, iterated through a generator of its own."""

    def __iter__(self):
        return (self.make(i) for i in range(self.length))


class Index:
    """An integer by its __index__ only."""

    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


OFFSET = {8: 100, 16: 60000, 32: 2 ** 31}


def built_value(bits, p, r, c):
    return OFFSET[bits] + 100 * p + 10 * r + c


def built_on_access(bits, sequence):
    """Planes, rows and items all made on access; rows are lists of `Index` objects."""
    planes, rows, items = SHAPE

    def plane(p):
        return sequence(rows, lambda r: [Index(built_value(bits, p, r, c)) for c in range(items)])

    return sequence(planes, plane)


def built_on_access_expected(bits):
    planes, rows, items = SHAPE
    return [[[built_value(bits, p, r, c) for c in range(items)] for r in range(rows)] for p in range(planes)]


def array_cases():
    for name, bits in PLANE_CONTAINERS.items():
        for dtype in INTEGER_DTYPES:
            for layout in LAYOUTS:
                yield name, f"{dtype}-{layout}"


def built_cases():
    for name in PLANE_CONTAINERS:
        for how in ("iterated", "indexed"):
            yield name, f"built-on-access-{how}"


def source(name, case):
    """The source of `case` for the container `name`, and the nested list of values it holds."""
    bits = PLANE_CONTAINERS[name]
    if case.startswith("built-on-access-"):
        sequence = BuiltOnIteration if case.endswith("iterated") else BuiltOnAccess
        return built_on_access(bits, sequence), built_on_access_expected(bits)
    dtype, layout = case.split("-", 1)
    made = LAYOUTS[layout](ramp(bits, dtype))
    return made, np.asarray(made).tolist()


def exercise(cls, make):
    """What each plane-converting operation of `cls` gives for the source `make()` makes anew."""
    count = len(list(make()))
    built = cls(make())
    results = {"construct": list(built)}
    v = cls()
    v.extend(make())
    results["extend"] = list(v)
    v = cls()
    for plane in make():
        v.append(plane)
    results["append"] = list(v)
    v = cls()
    for plane in list(make())[::-1]:
        v.insert(0, plane)
    results["insert"] = list(v)
    v = cls([[[0]]] * count)
    for i, plane in enumerate(make()):
        v[i - count] = plane
    results["setitem"] = list(v)
    results["contains"] = [plane in built for plane in make()]
    results["count"] = [built.count(plane) for plane in make()]
    for plane in make():
        built.remove(plane)
    results["remove"] = list(built)
    return results


def main():
    import ZelStreamsPyth as zel

    results = {}
    for name, case in list(array_cases()) + list(built_cases()):
        results[f"{name}|{case}"] = exercise(getattr(zel, name), lambda: source(name, case)[0])
    print(json.dumps(results))


if __name__ == "__main__":
    main()
