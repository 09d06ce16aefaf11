"""The binding library's internals stay in one place: src/BindingInternals.h (with a
BindingInternals.cpp, should one be needed) is the only source of the module that names them or
declares a conversion, it is pinned to the series of the library that the build accepts, every
source that uses the library includes it first and compiles on its own, and a source that would
read the module's conversions late does not build."""
import concurrent.futures
import json
import os
import pathlib
import re
import shlex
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


def compile_source(text):
    """Compiles `text` as a source of the module would be (syntax only); returns the compiler's
    result."""
    command = [
        os.environ.get("CXX", "g++"), "-std=gnu++17", "-fsyntax-only", "-x", "c++", "-",
        f"-I{SRC}", f"-I{ROOT / 'include'}",
        "-isystem", pybind11.get_include(), "-isystem", sysconfig.get_paths()["include"],
    ]
    return subprocess.run(command, input=text, capture_output=True, text=True, timeout=300)


@pytest.mark.parametrize(
    "source, refusal",
    [
        # As every source of the module begins: the header first, then whatever it reads.
        ('#include "BindingInternals.h"\n#include <pybind11/pybind11.h>\n#include "BindingTypes.h"\n', None),
        # A source that reads the binding library or the module's types first stops.
        ('#include <pybind11/pybind11.h>\n#include "BindingInternals.h"\n',
         "BindingInternals.h must be read before the binding library"),
        ('#include "BindingTypes.h"\n', "BindingTypes.h is read after BindingInternals.h"),
    ],
    ids=["internals-first", "library-first", "types-first"],
)
@pytest.mark.skipif(sys.platform != "linux", reason="the compiler's options are those of the Linux build")
def test_a_source_reading_the_conversions_late_does_not_build(source, refusal):
    result = compile_source(source)
    if refusal is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode != 0 and refusal in result.stderr, result.stderr


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.M)


def includes(path):
    """The headers a source of src/ includes, in order: (name, whether in angle brackets)."""
    text = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), path.read_text())
    return [(name, bracket == "<") for bracket, name in INCLUDE.findall(text)]


def reads_the_library(path, seen=None):
    """Whether a source of src/ reads the binding library, itself or through the module's headers."""
    seen = set() if seen is None else seen
    seen.add(path.name)
    for name, system in includes(path):
        if system and name.startswith("pybind11/"):
            return True
        if not system and name not in seen and (SRC / name).exists() and reads_the_library(SRC / name, seen):
            return True
    return False


def test_every_source_using_the_library_includes_the_internals_header_first():
    # Every source file that reads the library (each header that includes it) names the header
    # first: nothing converts a type before its conversion is declared, whatever includes what,
    # and no build option has to supply it. BindingTypes.h is the header's own second part.
    late = []
    for path in sorted(SRC.iterdir()):
        if path.name in OWNERS or path.name == "BindingTypes.h":
            continue
        uses = (reads_the_library(path) if path.suffix == ".cpp"
                else any(system and name.startswith("pybind11/") for name, system in includes(path)))
        if uses and includes(path)[:1] != [("BindingInternals.h", False)]:
            late.append(f"{path.name}: first includes {includes(path)[:1]}")
    assert not late, "sources that use the binding library without including BindingInternals.h first:\n" + "\n".join(late)


# The folder that scripts/setup.sh builds for each virtual environment.
SETUP_BUILD_FOLDERS = {".venv": "build/release", ".venv-asan": "build/asan"}


def compile_commands():
    """The commands of the sources of src/ ({path: entry of compile_commands.json}) and the file
    they come from: that of the build folder of the running environment, which must export its
    commands; without one, the newest of the build folders under build/ that export them."""
    own = SETUP_BUILD_FOLDERS.get(pathlib.Path(sys.prefix).name)
    if own and (ROOT / own / "CMakeCache.txt").exists():
        folders = [ROOT / own]
    else:
        exported = sorted(ROOT.glob("build/*/compile_commands.json"), key=lambda p: p.stat().st_mtime, reverse=True)
        folders = [path.parent for path in exported]
    for folder in folders:
        path = folder / "compile_commands.json"
        assert path.exists(), f"{folder} holds no compile_commands.json: the build does not export its commands"
        commands = {}
        for entry in json.loads(path.read_text()):
            source = pathlib.Path(entry["directory"], entry["file"]).resolve()
            if source.parent == SRC:
                commands[source] = entry
        if commands:
            return path, commands
    pytest.skip("no build folder of this tree holds the module's commands (scripts/setup.sh builds one)")


# Options that read another file first or write one; the value follows, joined or as the next word.
DROPPED_WITH_VALUE = ("-include", "--include", "-imacros", "--imacros", "-o", "-MF", "-MT", "-MQ")
DROPPED = ("-c", "-MD", "-MMD")


def syntax_only(entry):
    """The command of a compile_commands.json entry, less any forced include, object or
    dependency file, checking the syntax only."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for word in words:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word in DROPPED or word.startswith(tuple(o for o in DROPPED_WITH_VALUE if o != "-o")):
            continue
        else:
            command.append(word)
    return command + ["-fsyntax-only"]


def test_syntax_only_drops_what_reads_or_writes_another_file():
    entry = {"directory": "/b", "command": "g++ -I/s -include /s/H.h -include/s/J.h --include=/s/K.h -MD -MT x.o "
                                         "-MF x.d -O2 -o x.o -c /s/A.cpp"}
    assert syntax_only(entry) == ["g++", "-I/s", "-O2", "/s/A.cpp", "-fsyntax-only"]
    assert syntax_only({"directory": "/b", "arguments": ["c++", "-include", "H.h", "-c", "A.cpp"]}) == [
        "c++", "A.cpp", "-fsyntax-only"]


@pytest.mark.skipif(sys.platform != "linux", reason="the build's commands are those of the Linux build")
def test_every_source_compiles_alone_with_its_build_command():
    # What an editor or a lone compiler invocation sees: each source with its own command from
    # compile_commands.json and nothing read ahead of it.
    path, commands = compile_commands()
    sources = sorted(SRC.glob("*.cpp"))
    missing = [s.name for s in sources if s not in commands]
    assert not missing, f"{path} has no command for {missing}: rebuild (scripts/setup.sh)"

    def check(source):
        entry = commands[source]
        result = subprocess.run(syntax_only(entry), cwd=entry["directory"], capture_output=True, text=True,
                                timeout=900)
        return source.name, result

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failed = [f"{name} (exit {result.returncode}):\n{result.stderr[-2000:]}"
                  for name, result in pool.map(check, sources) if result.returncode != 0]
    assert not failed, f"sources that do not compile alone ({path}):\n" + "\n".join(failed)
