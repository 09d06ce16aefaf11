import os
import shutil
import subprocess
import textwrap

import pytest

import ZelStreamsPyth as zel

STANDARD_ATTRIBUTES = {"__doc__", "__file__", "__loader__", "__name__", "__package__", "__spec__"}


def test_module_has_no_docstring_and_no_functions():
    assert zel.__doc__ is None
    for name in set(dir(zel)) - STANDARD_ATTRIBUTES:
        assert isinstance(getattr(zel, name), type), name


def _python311():
    found = shutil.which("python3.11")
    if found:
        return found
    root = os.path.expanduser("~/.pyenv/versions")
    if os.path.isdir(root):
        for version in sorted(os.listdir(root)):
            candidate = os.path.join(root, version, "bin", "python3.11")
            if version.startswith("3.11") and os.path.exists(candidate):
                return candidate
    return None


@pytest.mark.skipif(os.environ.get("ZEL_UNDER_ASAN") == "1", reason="another interpreter cannot preload the sanitizer")
def test_import_under_another_interpreter_raises_version_mismatch():
    python311 = _python311()
    if python311 is None:
        pytest.skip("no Python 3.11 interpreter on this machine")
    script = textwrap.dedent(
        f"""
        import importlib.machinery, importlib.util, sys
        path = {zel.__file__!r}
        loader = importlib.machinery.ExtensionFileLoader("ZelStreamsPyth", path)
        spec = importlib.util.spec_from_file_location("ZelStreamsPyth", path, loader=loader)
        try:
            importlib.util.module_from_spec(spec)
        except ImportError as error:
            print(str(error))
            print(sys.version)
        """
    )
    result = subprocess.run([python311, "-c", script], capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    message, version = result.stdout.split("\n", 1)
    assert message == (
        "Python version mismatch: module was compiled for Python 3.10, "
        f"but the interpreter version is incompatible: {version.rstrip(chr(10))}."
    )
