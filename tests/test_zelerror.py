"""The Python error value "ZelError": its constructors and its two read-only properties."""
import pytest

import ZelStreamsPyth as zel

Code = zel.EErrorCode.EErrorCode


@pytest.mark.parametrize(
    "args, code, description",
    [
        ((), 0, "Success"),
        ((Code.ServiceNotInitaliazed,), 0x0500000C, "Service should be initialized for requested operation"),
        ((Code.ServiceNotInitaliazed, "x"), 0x0500000C, "x"),
        ((Code.OK, ""), 0, ""),
        ((Code.FailedBindNods, "bind %s%n"), 0x050001A3, "bind %s%n"),
        # A code without a name keeps its number.
        ((Code(0x05001234), "odd"), 0x05001234, "odd"),
    ],
)
def test_constructors(args, code, description):
    error = zel.ZelError(*args)
    assert isinstance(error.code, Code) and int(error.code) == code
    assert error.description == description


@pytest.mark.parametrize("args", [(5,), (0x0500000C, "x"), (Code.OK, 5), ("x",), (Code.OK, "x", "y")])
def test_constructors_refuse_other_argument_types(args):
    with pytest.raises(TypeError):
        zel.ZelError(*args)


@pytest.mark.parametrize("prop, value", [("code", Code.General), ("description", "changed")])
def test_properties_are_read_only(prop, value):
    error = zel.ZelError(Code.Save, "kept")
    with pytest.raises(AttributeError):
        setattr(error, prop, value)
    assert (error.code, error.description) == (Code.Save, "kept")


def test_only_description_carries_a_docstring():
    assert zel.ZelError.description.__doc__ == "const char docstring"
    assert not zel.ZelError.code.__doc__
