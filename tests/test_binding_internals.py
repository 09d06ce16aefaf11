"""The binding library's internals stay in one place: src/BindingInternals.h (with a
BindingInternals.cpp, should one be needed) is the only source of the module that names them or
declares a conversion, it is pinned to the series of the library that the build accepts, and a
source that would read the module's conversions late does not build."""
import os
import pathlib
import re
import subprocess
import sys
import sysconfig

import pybind11
import pytest

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
OWNERS = {"BindingInternals.h", "BindingInternals.cpp"}

# What reaches into the library: its detail namespace (used or reopened), the class record, the
# object layout and the table of live objects, and the conversions it picks by C++ type.
INTERNAL = re.compile(
    r"\bdetail\s*::|::\s*detail\b|\bnamespace\s+pybind11\b|"
    r"\b(?:get_internals|make_new_instance|register_instance|init_instance|get_type_info|all_type_info|"
    r"value_and_holder|get_value_and_holder|registered_instances|type_caster\w*|make_caster|func_wrapper|"
    r"PYBIND11_TYPE_CASTER|PYBIND11_MAKE_OPAQUE|PYBIND11_HAS_TYPE_CASTER_\w+)\b"
)
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def code_lines(path):
    """(line number, text) of each line of a source, its comments blanked (line numbers kept)."""
    text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), path.read_text())
    return enumerate(text.splitlines(), 1)


def test_only_the_internals_header_reaches_into_the_library():
    sources = sorted(p for p in SRC.iterdir() if p.suffix in (".h", ".cpp"))
    assert SRC / "BindingInternals.h" in sources
    uses = [
        f"{path.name}:{number}: {match.group()}   ({line.strip()})"
        for path in sources
        if path.name not in OWNERS
        for number, line in code_lines(path)
        for match in INTERNAL.finditer(line)
    ]
    assert not uses, "the binding library's internals used outside BindingInternals.h:\n" + "\n".join(uses)


def test_the_checker_sees_through_comments_only(tmp_path):
    # The same names in a comment are fine; in code they are found, however spelled.
    sample = tmp_path / "sample.h"
    sample.write_text(
        "// py::detail::get_internals() replaced by ...\n"
        "/* type_caster<T>\n   spans lines */ int a;\n"
        "auto& i = py::detail::get_internals();\n"
        "namespace pybind11 { namespace detail { template <> class type_caster<X>; } }\n"
        "namespace pyd = pybind11::detail;\n"
        "PYBIND11_MAKE_OPAQUE(std::vector<int>)\n"
        "ClassDetail::Adapt(f); namespace py = pybind11;\n"
    )
    found = [(number, m.group()) for number, line in code_lines(sample) for m in INTERNAL.finditer(line)]
    assert found == [
        (4, "::detail"),
        (4, "get_internals"),
        (5, "namespace pybind11"),
        (5, "type_caster"),
        (6, "::detail"),
        (7, "PYBIND11_MAKE_OPAQUE"),
    ]


def test_one_series_of_the_library_everywhere():
    header = (SRC / "BindingInternals.h").read_text()
    pinned = re.search(r"PYBIND11_VERSION_MAJOR == (\d+) && PYBIND11_VERSION_MINOR == (\d+)", header)
    assert pinned, "BindingInternals.h has no static_assert on the library's version"
    series = f"{pinned[1]}.{pinned[2]}"
    following = f"{pinned[1]}.{int(pinned[2]) + 1}"

    cmake = (ROOT / "CMakeLists.txt").read_text()
    assert f"pybind11_VERSION VERSION_LESS {series} OR NOT pybind11_VERSION VERSION_LESS {following}" in cmake
    for requirements in (ROOT / "pyproject.toml", ROOT / "requirements-dev.txt"):
        assert f"pybind11>={series},<{following}" in requirements.read_text(), requirements.name
    assert pybind11.__version__.split(".")[:2] == series.split(".")


def compile_source(text, force_include):
    """Compiles `text` as a source of the module would be (syntax only), with or without the
    internals header read first; returns the compiler's result."""
    command = [
        os.environ.get("CXX", "g++"), "-std=gnu++17", "-fsyntax-only", "-x", "c++", "-",
        f"-I{SRC}", f"-I{ROOT / 'include'}",
        "-isystem", pybind11.get_include(), "-isystem", sysconfig.get_paths()["include"],
    ]
    if force_include:
        command += ["-include", str(SRC / "BindingInternals.h")]
    return subprocess.run(command, input=text, capture_output=True, text=True, timeout=300)


@pytest.mark.parametrize(
    "source, force_include, refusal",
    [
        # As CMakeLists.txt builds the module: whatever a source reads first, the header came before.
        ('#include <pybind11/pybind11.h>\n#include "BindingTypes.h"\n', True, None),
        # Without it, a source that reads the binding library or the module's types first stops.
        ('#include <pybind11/pybind11.h>\n#include "BindingInternals.h"\n', False,
         "BindingInternals.h must be read before the binding library"),
        ('#include "BindingTypes.h"\n', False, "BindingTypes.h is read after BindingInternals.h"),
    ],
    ids=["force-included", "library-first", "types-first"],
)
@pytest.mark.skipif(sys.platform != "linux", reason="the compiler's options are those of the Linux build")
def test_a_source_reading_the_conversions_late_does_not_build(source, force_include, refusal):
    result = compile_source(source, force_include)
    if refusal is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode != 0 and refusal in result.stderr, result.stderr
