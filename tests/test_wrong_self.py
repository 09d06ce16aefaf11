"""Every method and property accessor of every class, container, map view and container iterator
refuses an object that is not of its class (None, a number, an object of an unrelated class; for a
constructor also an object of a derived class, which already holds a value of its own class), its
other arguments valid: with TypeError, or, for an operator, by returning NotImplemented as Python's
operator protocol has it.

It refuses with TypeError, saying so, an object of its class that was never constructed: made by
`Cls.__new__(Cls)` without the constructor, of the class or of a Python subclass that skipped it.
Such an object holds no value; read, it would give whatever the memory held. The refusal holds
where such an object stands for the object of the call (one of a derived bound class too) and
where it is passed for any other parameter of a class type (a constructor's included), and for
Python's operators and the buffer request on it. Each such object is dropped right after its
call, so its deallocation runs in the call too.

The calls run in child processes: a call that kills its process is reported as such, and the
others still run."""
import functools
import operator
import pickle

import pytest

import public_surface as surface

TIMEOUT = 120  # seconds for one child; all the calls take about one

NEVER_CONSTRUCTED = "never constructed"
REFUSAL_TEXT = "object was never constructed: its __init__ did not run"

# The functions that construct the object they are called on: on an object never constructed they
# are what constructs it.
CONSTRUCTORS = {"__init__", "__setstate__"}


def _bad_objects(cls, label, samples):
    """(name, how to make it) of the objects of another class that the accessor `label` of `cls`
    refuses."""
    bad = [("None", lambda: None), ("42", lambda: 42), ("other", lambda: surface.other_class_object(cls))]
    if label == "__init__":
        bad += [(f"derived {path}", lambda path=path: samples.of(path)) for path, derived in surface.classes()
                if derived is not cls and issubclass(derived, cls)]
    return bad


@functools.lru_cache(maxsize=None)
def _never_constructed(cls):
    """(name, how to make it) of the objects of `cls` whose constructor never ran: one of the class
    itself and one of a Python subclass, both made by __new__ alone."""
    subclass = type("Mine", (cls,), {})
    return [(f"{NEVER_CONSTRUCTED} {cls.__name__}", lambda: cls.__new__(cls)),
            (f"{NEVER_CONSTRUCTED} Python subclass of {cls.__name__}", lambda: subclass.__new__(subclass))]


def _typed(function):
    """The overloads (numbered from 1) whose object parameter is of the class; the binding
    library's own operations that take any object as the object are not."""
    return [(number, types) for number, types in enumerate(surface.overloads(function), 1)
            if types[0] not in surface.ANY_OBJECT]


# Python's operators and built-in functions, by the special method that they call: where a class
# defines the method (a class with __eq__ and no __hash__ sets __hash__ to None), they are applied
# to an object of it never constructed.
SYNTAX = {
    "__eq__": ("o == o", lambda o: o == o),
    "__ne__": ("o != o", lambda o: o != o),
    "__len__": ("len(o)", len),
    "__iter__": ("iter(o)", iter),
    "__next__": ("next(o)", next),
    "__bool__": ("bool(o)", bool),
    "__int__": ("int(o)", int),
    "__index__": ("operator.index(o)", operator.index),
    "__hash__": ("hash(o)", hash),
    "__repr__": ("repr(o)", repr),
    "__str__": ("str(o)", str),
    "__getstate__": ("pickle.dumps(o)", pickle.dumps),
}


CHECKED = [path for path, cls in surface.classes()
           if any(_typed(function) for _, function in surface.accessors(cls))]


def _wrong_self_calls(path, cls, samples):
    calls = []
    for label, function in surface.accessors(cls):
        for number, types in _typed(function):
            for name, bad in _bad_objects(cls, label, samples):
                def call(function=function, bad=bad, types=types):
                    return function(bad(), *[samples.value(t) for t in types[1:]])
                calls.append((f"{path} {label}#{number}({name})", call))
    return calls


def _never_constructed_calls(path, cls, samples, classes):
    calls = []
    # In the place of the object also objects of the bound classes derived from the class.
    objects = _never_constructed(cls) + [
        (f"{NEVER_CONSTRUCTED} derived {other}", lambda derived=derived: derived.__new__(derived))
        for other, derived in classes.items() if derived is not cls and issubclass(derived, cls)]
    for label, function in surface.accessors(cls):
        for number, types in _typed(function):
            if label not in CONSTRUCTORS:
                for name, make in objects:
                    def call(function=function, make=make, types=types):
                        return function(make(), *[samples.value(t) for t in types[1:]])
                    calls.append((f"{path} {label}#{number}({name})", call))
            for position, parameter in enumerate(types[1:], 1):
                if not parameter.startswith("ZelStreamsPyth."):
                    continue
                for name, make in _never_constructed(classes[parameter[len("ZelStreamsPyth."):]]):
                    def call(function=function, make=make, types=types, position=position, label=label):
                        target = cls.__new__(cls) if label in CONSTRUCTORS else samples.of(path)
                        return function(target, *[make() if i == position else samples.value(t)
                                                  for i, t in enumerate(types) if i > 0])
                    calls.append((f"{path} {label}#{number}(arg{position} {name})", call))
    for special, (text, apply) in SYNTAX.items():
        if callable(vars(cls).get(special)):
            for name, make in _never_constructed(cls):
                calls.append((f"{path} {text}({name})", lambda apply=apply, make=make: apply(make())))
    for name, make in _never_constructed(cls):
        calls.append((f"{path} buffer({name})", lambda make=make: memoryview(make())))
    return calls


def plan(samples):
    """(label, call) of every call the test makes, on the classes that have members to call; the
    label starts with the class path."""
    calls, classes = [], dict(surface.classes())
    for path, cls in classes.items():
        if path in CHECKED:
            calls += _wrong_self_calls(path, cls, samples)
            calls += _never_constructed_calls(path, cls, samples, classes)
    return calls


def outcome(result, error):
    if isinstance(error, surface.Unreachable):
        return f"unreachable: {error}"
    if isinstance(error, TypeError) and REFUSAL_TEXT in str(error):
        return "refused as never constructed"
    if isinstance(error, TypeError) or (error is None and result is NotImplemented):
        return "refused"
    if error is not None:
        return f"{type(error).__name__}: {str(error)[:300]}"
    return f"returned {result!r:.100}"




@pytest.fixture(scope="module")
def outcomes(tmp_path_factory):
    return surface.run_calls(__file__, TIMEOUT, tmp_path_factory.mktemp("wrong_self"))


def _outcomes_of(outcomes, path, never_constructed):
    """The outcomes of the calls on `path` that pass an object never constructed, or the others."""
    ours = {label: result for label, result in outcomes.items()
            if label.split(" ")[0] == path and (NEVER_CONSTRUCTED in label) == never_constructed}
    reached = {label: result for label, result in ours.items() if not result.startswith("unreachable")}
    assert reached, f"no call of {path} could be made"
    return reached


@pytest.mark.parametrize("path", CHECKED)
def test_an_object_of_another_class_is_refused(outcomes, path):
    wrong = {label: result for label, result in _outcomes_of(outcomes, path, False).items() if result != "refused"}
    assert not wrong


@pytest.mark.parametrize("path", CHECKED)
def test_an_object_never_constructed_is_refused(outcomes, path):
    # A buffer request on an object of a class without the buffer protocol is refused by Python
    # itself, with its own text.
    wrong = {label: result for label, result in _outcomes_of(outcomes, path, True).items()
             if result != "refused as never constructed" and not (" buffer(" in label and result == "refused")}
    assert not wrong


if __name__ == "__main__":
    surface.child_calls(plan, outcome)
