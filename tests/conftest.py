import os
import re

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel

# The shared helpers' checks report their values as the tests' own do.
pytest.register_assert_rewrite("child_process", "own_operations", "public_surface", "stream_kinds")

UNDER_ASAN = os.environ.get("ZEL_UNDER_ASAN") == "1"

NOT_INITIALISED = 0x0500000C
INVALID_FRAME = 0x05000022

_MESSAGE = re.compile(
    r'^---- Zel Error: \((?P<name>[^ ]*) - 0x(?P<code>[0-9a-f]+)\) was thrown in file: (?P<file>.*) '
    r'at line: (?P<line>\d+)\. (?:Additional Log: "(?P<log>.*)")?$',
    re.S,
)


def parse_error(text):
    """Split a module error message into its name, code, file, line and additional log."""
    match = _MESSAGE.match(text)
    assert match, f"not a module error message: {text!r}"
    parts = match.groupdict()
    parts["code"] = int(parts["code"], 16)
    parts["line"] = int(parts["line"])
    return parts


def expect_error(call, name, code, log=None):
    """Run `call` and check that it raises the module's error with this name, code and text."""
    with pytest.raises(RuntimeError) as info:
        call()
    parts = parse_error(str(info.value))
    assert (parts["name"], parts["code"]) == (name, code), str(info.value)
    if log is not None:
        assert parts["log"] == log, str(info.value)
    return parts


def expect_not_initialised(call, text):
    return expect_error(call, "eServiceNotInitaliazed", NOT_INITIALISED, text)


def expect_invalid_frame(call, text):
    return expect_error(call, "eInvalidFrameFromService", INVALID_FRAME, text)


def checksum(values):
    """The stand-in's checksum of the values it read (numbers, or the bytes of a bytes object): the
    sum of (k + 1) * value k, modulo 2^64."""
    if isinstance(values, bytes):
        values = np.frombuffer(values, dtype=np.uint8)
    flat = np.asarray(values, dtype=np.uint64).ravel()
    weights = np.arange(1, flat.size + 1, dtype=np.uint64)
    return int((flat * weights).sum(dtype=np.uint64))


def sensor_op(op):
    """The stand-in's name of a sensor operation."""
    return "CZelSensorExt::" + op


@pytest.fixture(name="sensor")
def fresh_sensor():
    """A sensor made for the test; its making is not in the journal."""
    made = zel.ZelSensor("sim")
    sim.clear_journal()
    return made


@pytest.fixture(autouse=True)
def clean_sim(tmp_path):
    """Every test starts with a quiet simulated device, its journal on and empty, and an empty log of its own."""
    sim.reset()
    sim.set_journaling(True)
    sim.set_log_path(str(tmp_path / "zel.log"))
    yield
    sim.reset()
