"""The module's public surface as a caller sees it, for the tests that call all of it: every class
(the classes nested in classes, the containers and the views of a map's keys, values and items
included), every callable attribute and property accessor with the parameter types of its overloads
as its docstring states them, a valid value of each parameter type, an object of each class built
the ordinary way, and a runner that makes a list of calls in child processes and survives a call
that kills its process."""
import json
import os
import re
import subprocess
import sys
import types

import numpy as np

import ZelSimControl as sim
import ZelStreamsPyth as zel
import stream_kinds

HERE = os.path.dirname(os.path.abspath(__file__))


# --- classes and accessors -------------------------------------------------------------------------

def classes():
    """(path, class) of every class reachable from the module, in registration order: module
    attributes, the classes nested in them, and the classes of a map's key, value and item views;
    then the classes of the containers' iterators: "iter(VectorUint)", and for a map
    "iter(MapUintPoint)" (its keys'), "iter(MapUintPoint.values())" and "iter(MapUintPoint.items())"."""
    found = []

    def walk(prefix, holder):
        for name, value in vars(holder).items():
            if isinstance(value, type) and all(value is not cls for _, cls in found):
                found.append((prefix + name, value))
                walk(prefix + name + ".", value)

    walk("", zel)
    views = zel.MapUintPoint()
    for view in (views.keys(), views.values(), views.items()):
        found.append((type(view).__name__, type(view)))
    found += [(path, type(iterator(cls()))) for container, cls in list(found) if _is_container(container)
              for path, iterator in _iterators(container, cls)]
    return found


def _is_container(path):
    return path.startswith(("Map", "Vector"))


def _iterators(container, cls):
    """(path, how to make one from a container) of the iterator classes of the container class."""
    if not hasattr(cls, "keys"):
        return [(f"iter({container})", iter)]
    return [(f"iter({container})", iter), (f"iter({container}.values())", lambda m: iter(m.values())),
            (f"iter({container}.items())", lambda m: iter(m.items()))]


def accessors(cls):
    """(label, function) of every bound function that the class itself holds: methods, static
    methods and property accessors ("Name.fget" and "Name.fset"). Python's own slots (the
    constructor slot of a class without constructor) are not bound functions, and private names
    (the binding library's "_pybind11_conduit_v1_") are left out."""
    out = []
    for name, value in vars(cls).items():
        if name.startswith("_") and not name.startswith("__"):
            continue
        if isinstance(value, property):
            out += [(f"{name}.{part}", getattr(value, part)) for part in ("fget", "fset")
                    if getattr(value, part) is not None]
        elif isinstance(getattr(value, "__func__", value), types.BuiltinFunctionType):
            out.append((name, value))
    return out


_SIGNATURE = re.compile(r"^(?:\d+\. )?(?P<name>\w*)\((?P<params>.*)\) -> .*$")
_OPENING, _CLOSING = "[(<", "])>"


def _split_parameters(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in _OPENING:
            depth += 1
        elif ch in _CLOSING:
            # A '>' may end a class name ("Vector3Dim8bit>") without having opened anything.
            depth = max(0, depth - 1)
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def _parameter_type(parameter):
    text = parameter.split(" = ")[0]
    return text.split(": ", 1)[1] if ": " in text else "object"


def overloads(function):
    """The parameter types of each overload, the object parameter first, from the signature lines
    of the docstring."""
    found = []
    for line in (function.__doc__ or "").splitlines():
        match = _SIGNATURE.match(line.strip())
        if match and match.group("name") in ("", function.__name__):
            found.append([_parameter_type(p) for p in _split_parameters(match.group("params"))])
    if not found:
        raise AssertionError(f"no signature in the docstring of {function!r}")
    return found


# Parameter types that hold any object: an accessor whose object parameter has one of these is
# the binding library's own (the enumerations' shared operations, class-level properties).
ANY_OBJECT = {"object", "handle"}


# --- values ------------------------------------------------------------------------------------------

class Unreachable(Exception):
    """No Python value converts to this parameter type, or the class has no object."""


# Parameter types that no Python value converts to, besides the SDK's own types that have no
# Python class (the handles that the constructors of wrappers take, the SDK's point type): the
# module's short point has no class.
NO_PYTHON_VALUE = {"CPoint3DPy<short, LessFunctorShort>"}


# Valid values of the plain parameter types, made anew for each call.
PLAIN = {
    "int": lambda: 0,
    "float": lambda: 0.5,
    "bool": lambda: False,
    "str": lambda: "name",
    "object": lambda: 0,
    "handle": lambda: 0,
    "slice": lambda: slice(0, 0),
    "Iterable": lambda: [],
    "list[list[int]]": lambda: [[0]],
    "numpy.ndarray[numpy.uint8]": lambda: np.zeros(4, np.uint8),
}

# Fixed-size lists of numbers: "Annotated[list[float], FixedSize(16)]".
_FIXED_LIST = re.compile(r"^Annotated\[list\[(int|float)\], FixedSize\((\d+)\)\]$")

_FRAME_SOURCES = {frame: kind for kind, frame in stream_kinds.FRAME_CLASSES.items()}

# Objects that only the module makes: (class path, the class path of the object it comes from,
# how it comes from that object).
_MADE_BY_THE_MODULE = {
    "StereoImageF": ("StereoF", lambda frame: frame.LeftFrame),
    "RecognizedFace": ("CnnAppF", lambda frame: frame.FaceData[0]),
    "DetectedObject": ("CnnAppF", lambda frame: frame.ObjectData[0]),
    "ClassificationData": ("CnnAppF", lambda frame: frame.Classification),
    "FeaturesTrackingParsedData": ("FeaturesTrackingF", lambda frame: frame.ParsedData[0]),
    "FeaturesTrackingProcessedData": ("FeaturesTrackingF", lambda frame: frame.ProcessedData[0]),
    "CnnFrameHdr": ("CnnF", lambda frame: frame.FrameHeader),
    "SlamMap": ("SlamS", lambda stream: stream.SlamMap),
    "InjectorParams": ("HwInformation", lambda hw: next(iter(hw.Injectors.values()))),
    "KeysView": ("MapUintPoint", lambda m: m.keys()),
    "ValuesView": ("MapUintPoint", lambda m: m.values()),
    "ItemsView": ("MapUintPoint", lambda m: m.items()),
}


def _grown(made):
    try:
        return len(made) > 1000
    except TypeError:
        return False


class Samples:
    """An object of each class, built the ordinary way when first asked for: the sensor from
    ZelSensor(""), streams from its factories, frames polled from a started stream, the records
    that only the module makes from those frames, a filled hardware description from the sensor's
    Init, containers holding one element, and the first value of each enumeration."""

    def __init__(self):
        self._made = {}
        self._classes = dict(classes())
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)

    def of(self, path):
        """An object of the class at `path`; Unreachable when the class has none."""
        if path not in self._made:
            try:
                self._made[path] = self._make(path)
            except Unreachable as refusal:
                self._made[path] = refusal
        made = self._made[path]
        if isinstance(made, Unreachable):
            raise made
        if _grown(made):
            # A call grew it (extending a vector of strings by a 1 MB text adds a million
            # elements): a new one, so that every later call does not walk all of them.
            made = self._made[path] = self._make(path)
        return made

    def value(self, type_text):
        """A valid value of a parameter type as a docstring spells it."""
        if type_text in PLAIN:
            return PLAIN[type_text]()
        if type_text.startswith("Callable["):
            return lambda *args: None
        if type_text.startswith("tuple[") and type_text.endswith("]"):
            return tuple(self.value(t) for t in _split_parameters(type_text[len("tuple["):-1]))
        fixed = _FIXED_LIST.match(type_text)
        if fixed:
            return [PLAIN[fixed.group(1)]()] * int(fixed.group(2))
        if type_text.startswith("ZelStreamsPyth."):
            return self.of(type_text[len("ZelStreamsPyth."):])
        if type_text in NO_PYTHON_VALUE or type_text.startswith("ZelDev::"):
            raise Unreachable(type_text)
        raise AssertionError(f"no value known for the parameter type {type_text!r}")

    def sensor(self):
        return self.of("ZelSensor")

    def _make(self, path):
        cls = self._classes[path]
        if hasattr(cls, "__members__"):
            return next(iter(cls.__members__.values()))
        if path == "ZelSensor":
            return zel.ZelSensor("")
        if path in stream_kinds.KINDS:
            return stream_kinds.create(self.sensor(), path)
        if path in _FRAME_SOURCES:
            stream = stream_kinds.create(self.sensor(), _FRAME_SOURCES[path])
            stream.SetFrameTimeout(2000)
            return stream_kinds.poll_stream(stream)
        if path == "HwInformation":
            hw = zel.HwInformation()
            self.sensor().Init(hw)
            return hw
        if path in _MADE_BY_THE_MODULE:
            source, take = _MADE_BY_THE_MODULE[path]
            return take(self.of(source))
        if path.startswith("iter("):
            container = path[len("iter("):-1].split(".")[0]
            return dict(_iterators(container, self._classes[container]))[path](self.of(container))
        try:
            made = cls()
        except TypeError:
            raise Unreachable(path) from None
        self._fill(made)
        return made

    def _fill(self, container):
        """One element into a vector or one entry into a map, where Python can make one."""
        if hasattr(container, "append"):
            parameters = overloads(type(container).append)[0]
            try:
                container.append(self.value(parameters[1]))
            except Unreachable:
                pass
        elif hasattr(container, "keys") and hasattr(container, "__setitem__"):
            parameters = overloads(type(container).__setitem__)[0]
            try:
                container.__setitem__(self.value(parameters[1]), self.value(parameters[2]))
            except Unreachable:
                pass


def other_class_object(cls):
    """An object of a bound class that is not `cls` nor related to it."""
    for candidate in (zel.ZelError, zel.HistogramROI):
        if not issubclass(candidate, cls) and not issubclass(cls, candidate):
            return candidate()
    raise AssertionError(cls)


# --- running calls in child processes ---------------------------------------------------------------

def run_calls(script, timeout, cwd):
    """Runs `script` (a test module run as a program) in child processes and returns
    {label: outcome} over its calls. The child makes its calls from a start index on, writing
    "> index label" before a call and "= index outcome" after it; when it dies or hangs, the call
    in flight gets the outcome "died: ..." and a new child goes on after it."""
    outcomes, start = {}, 0
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([HERE, os.environ.get("PYTHONPATH", "")]))
    while True:
        command = [sys.executable, "-X", "faulthandler", script, str(start)]
        try:
            done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
            stdout, stderr, status = done.stdout, done.stderr, done.returncode
        except subprocess.TimeoutExpired as expired:
            stdout = (expired.stdout or b"").decode(errors="replace")
            stderr = (expired.stderr or b"").decode(errors="replace")
            status = f"no end within {timeout} s"
        in_flight, labels = None, {}
        for line in stdout.splitlines():
            if line.startswith("> "):
                index, label = line[2:].split(" ", 1)
                labels[int(index)] = label
                in_flight = int(index)
            elif line.startswith("= "):
                index, outcome = line[2:].split(" ", 1)
                outcomes[labels[int(index)]] = json.loads(outcome)
                in_flight = None
        if status == 0:
            return outcomes
        if in_flight is None:
            raise AssertionError(f"the child ended with {status} outside a call:\n{stdout[-2000:]}\n{stderr[-4000:]}")
        outcomes[labels[in_flight]] = f"died ({status}): {stderr[-1500:]}"
        start = in_flight + 1


def child_calls(plan, outcome):
    """The child's side of `run_calls`, the program of the test module: with the stand-in's log in
    the working directory, makes each (label, call) of `plan(Samples())` from the index its command
    line gives on, and writes `outcome(result or exception)` after each."""
    sim.set_log_path(os.path.join(os.getcwd(), "zel.log"))
    start = int(sys.argv[1])
    for index, (label, call) in enumerate(plan(Samples())):
        if index < start:
            continue
        print(f"> {index} {label}", flush=True)
        try:
            result = outcome(call(), None)
        except Exception as error:  # every Python exception is an outcome to report
            result = outcome(None, error)
        print(f"= {index} {json.dumps(result)}", flush=True)
