"""How the module reports failures: the message format, its logging and the RuntimeError."""
import pytest

import ZelSimControl as sim
from conftest import parse_error


@pytest.mark.parametrize(
    "code, name, message, expected",
    [
        (0x0500000C, "eServiceNotInitaliazed", "Sensor hasn't initilized",
         ("eServiceNotInitaliazed", "500000c", '"Sensor hasn\'t initilized"')),
        (0x050000CB, "eSaveException", "Failed in CTiffFile::Write()",
         ("eSaveException", "50000cb", '"Failed in CTiffFile::Write()"')),
        (0, "err", "", ("err", "0", None)),
        (-1, "err", "%s%n", ("err", "ffffffff", '"%s%n"')),
    ],
)
def test_message_format_and_log_record(code, name, message, expected):
    with pytest.raises(RuntimeError) as info:
        sim.raise_exception(code, name, message)
    text = str(info.value)
    exp_name, exp_code, exp_log = expected
    assert text.startswith(f"---- Zel Error: ({exp_name} - 0x{exp_code}) was thrown in file: ")
    if exp_log is None:
        assert text.endswith(". ") and "Additional Log" not in text
    else:
        assert text.endswith(". Additional Log: " + exp_log)
    parts = parse_error(text)
    assert parts["file"] == "sim/control/ZelSimControl.cpp" and parts["line"] > 0

    # Exactly one record, with severity 4 and the streams source, holding the same text.
    assert sim.log_records() == [(4, "ZelDev-Streams", text)]


def test_formatted_message_is_cut_but_message_is_kept_whole():
    long_text = "x" * 300
    with pytest.raises(RuntimeError) as cut:
        sim.raise_exception(1, "err", long_text, formatted=True)
    with pytest.raises(RuntimeError) as whole:
        sim.raise_exception(1, "err", long_text)
    assert parse_error(str(cut.value))["log"] == "x" * 253
    assert parse_error(str(whole.value))["log"] == long_text
