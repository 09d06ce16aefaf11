"""Every method and property accessor of every class, container and map view refuses an object
that is not of its class (None, a number, an object of an unrelated class; for a constructor also
an object of a derived class, which already holds a value of its own class), its other arguments
valid: with TypeError, or, for an operator, by returning NotImplemented as Python's operator
protocol has it. The calls run in child processes: a call that kills its process is reported as
such, and the others still run."""
import pytest

import public_surface as surface

TIMEOUT = 120  # seconds for one child; all the calls take about one


def _bad_objects(cls, label, samples):
    """(name, how to make it) of the objects that the accessor `label` of `cls` refuses."""
    bad = [("None", lambda: None), ("42", lambda: 42), ("other", lambda: surface.other_class_object(cls))]
    if label == "__init__":
        bad += [(f"derived {path}", lambda path=path: samples.of(path)) for path, derived in surface.classes()
                if derived is not cls and issubclass(derived, cls)]
    return bad


def _typed(function):
    """The overloads (numbered from 1) whose object parameter is of the class; the binding
    library's own operations that take any object as the object are not."""
    return [(number, types) for number, types in enumerate(surface.overloads(function), 1)
            if types[0] not in surface.ANY_OBJECT]


def plan(samples):
    """(label, call) of every call the test makes; the label starts with the class path."""
    calls = []
    for path, cls in surface.classes():
        for label, function in surface.accessors(cls):
            for number, types in _typed(function):
                for name, bad in _bad_objects(cls, label, samples):
                    def call(function=function, bad=bad, types=types):
                        return function(bad(), *[samples.value(t) for t in types[1:]])
                    calls.append((f"{path} {label}#{number}({name})", call))
    return calls


def outcome(result, error):
    if isinstance(error, surface.Unreachable):
        return f"unreachable: {error}"
    if isinstance(error, TypeError) or (error is None and result is NotImplemented):
        return "refused"
    if error is not None:
        return f"{type(error).__name__}: {str(error)[:300]}"
    return f"returned {result!r:.100}"


CHECKED = [path for path, cls in surface.classes()
           if any(_typed(function) for _, function in surface.accessors(cls))]


@pytest.fixture(scope="module")
def outcomes(tmp_path_factory):
    return surface.run_calls(__file__, TIMEOUT, tmp_path_factory.mktemp("wrong_self"))


@pytest.mark.parametrize("path", CHECKED)
def test_an_object_of_another_class_is_refused(outcomes, path):
    ours = {label: result for label, result in outcomes.items() if label.split(" ")[0] == path}
    reached = [label for label, result in ours.items() if not result.startswith("unreachable")]
    assert reached, f"no call of {path} could be made"
    wrong = {label: result for label, result in ours.items()
             if result != "refused" and not result.startswith("unreachable")}
    assert not wrong


if __name__ == "__main__":
    surface.child_calls(plan, outcome)
