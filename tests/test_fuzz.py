"""Every public function of every class, container and map view, called with bad values in every
argument position (the object included) and valid values elsewhere, on objects built the ordinary
way, ends in a Python exception or a result: never in a signal, an abort or a hang. The calls run
in child processes, in a directory of their own for the files that some calls write."""
import math

import numpy as np

import public_surface as surface
from nested_sources import BuiltOnAccess
import ZelStreamsPyth as zel

TIMEOUT = 300  # seconds for one child; all the calls take about 15 (a few times that under ASan)


def built_on_access(depth=3, length=2):
    """A nested sequence whose rows, and the rows of its rows, are new objects on every access."""
    return BuiltOnAccess(length, lambda i: int(str(7 + i)) if depth == 1 else built_on_access(depth - 1, length))


def bad_values():
    """(name, value) of the bad values, each put in every argument position."""
    return [
        ("None", None),
        ("-1", -1),
        ("2**64", 2 ** 64),
        ("nan", math.nan),
        ("1MB-text", "x" * 2 ** 20),
        ("format-text", "%s%n"),
        ("ZelError", zel.ZelError()),
        ("HistogramROI", zel.HistogramROI()),
        ("empty-DepthS", zel.DepthS()),
        ("empty-ImageF", zel.ImageF()),
        ("built-on-access", built_on_access()),
        ("float-array", np.linspace(0.25, 6.0, 24, dtype=np.float32).reshape(2, 3, 4)),
        ("float-array-reversed-view", np.arange(24.0).reshape(4, 6)[::-1, ::2]),
    ]


def plan(samples):
    """(label, call) of every call: for each overload of each function, each argument position
    and each bad value, the call with the bad value there and valid values elsewhere. A
    constructor is called on a new, not yet constructed object."""
    calls = []
    bad = bad_values()
    for path, cls in surface.classes():
        for label, function in surface.accessors(cls):
            constructor = label == "__init__"
            for number, types in enumerate(surface.overloads(function), 1):
                for position in range(len(types)):
                    for name, value in bad:
                        def call(cls=cls, path=path, function=function, types=types, position=position,
                                 value=value, constructor=constructor):
                            if position == 0:
                                target = value
                            elif constructor:
                                target = cls.__new__(cls)
                            else:
                                target = samples.of(path)
                            args = [value if i == position else samples.value(t) for i, t in enumerate(types)
                                    if i > 0]
                            return function(target, *args)
                        calls.append((f"{path} {label}#{number} arg{position}={name}", call))
    return calls


def outcome(result, error):
    if isinstance(error, surface.Unreachable):
        return "unreachable"
    return "returned" if error is None else type(error).__name__


def test_bad_values_never_kill_the_process(tmp_path):
    outcomes = surface.run_calls(__file__, TIMEOUT, tmp_path)
    assert any(result != "unreachable" for result in outcomes.values())
    died = {label: result for label, result in outcomes.items() if result.startswith("died")}
    assert not died


if __name__ == "__main__":
    surface.child_calls(plan, outcome)
