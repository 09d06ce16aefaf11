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
# Comments and literals, which name nothing: each is blanked, its line breaks kept.
NON_CODE = re.compile(r"""//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""", re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)


def blank(text, literals=True):
    """`text` with its comments (and, unless `literals` is false, the insides of its string and
    character literals) blanked, line breaks kept."""
    def replace(match):
        found = match.group()
        if found[0] in "\"'":
            return found if not literals else found[0] + " " * (len(found) - 2) + found[-1]
        return re.sub(r"[^\n]", " ", found)
    return NON_CODE.sub(replace, text)


def code_lines(path):
    """(line number, text) of each line of a source, its comments and literals blanked."""
    return enumerate(blank(path.read_text()).splitlines(), 1)


# Where the names the other sources call are declared.
INTERNALS_NAMESPACE = re.compile(r"\bnamespace\s+(?:ZelPy\s*::\s*)?Internals\s*\{")
# Macro calls that stand for declarations (ZEL_STREAM_KINDS(ZEL_CACHED_RECORD)).
MACRO_CALLS = re.compile(r"^(?:\s*[A-Z][A-Z0-9_]*\s*\([^()]*\))+\s*")
DEDUCED = re.compile(r"\bauto\b|\bdecltype\s*\(\s*auto\s*\)")
NOT_A_NAME = {"decltype", "noexcept", "alignas", "sizeof", "alignof", "__attribute__", "operator"}


def closing(text, start, opening, closing_mark):
    """The index just past the mark that closes the one at `start`."""
    depth = 0
    for index in range(start, len(text)):
        if text[index] == opening:
            depth += 1
        elif text[index] == closing_mark:
            depth -= 1
            if depth == 0:
                return index + 1
    raise ValueError(f"no {closing_mark!r} closes the {opening!r} at {start}")


def declarations(body):
    """The declarations at the top of a namespace's body: (head, braced body or "") each."""
    found, start, index, parens = [], 0, 0, 0
    while index < len(body):
        mark = body[index]
        if mark in "([":
            parens += 1
        elif mark in ")]":
            parens -= 1
        elif mark == "{" and parens == 0:
            end = closing(body, index, "{", "}")
            found.append((body[start:index], body[index:end]))
            start = index = end
            continue
        elif mark == ";" and parens == 0:
            found.append((body[start:index], ""))
            start = index + 1
        index += 1
    return [(head.strip(), braced) for head, braced in found if head.strip()]


def without_template_heads(head):
    head = MACRO_CALLS.sub("", head)
    while re.match(r"template\s*<", head):
        head = head[closing(head, head.index("<"), "<", ">"):].strip()
    return head


def exposes(head, braced, refers):
    """The name a declaration gives, and whether that name hands out the library's internals:
    an alias of them (of a type, a template or a namespace), a class deriving from them or with a
    member alias of them, a function whose signature takes or returns them (or whose deduced
    result comes from them), a variable of such a type."""
    declared = without_template_heads(head)
    if declared.startswith(("static_assert", "enum ", "friend ")) or re.match(r"using\s+namespace\b", declared):
        return None, False
    alias = re.match(r"(?:using|namespace)\s+(\w+)\s*=", declared)
    if alias:
        return alias[1], refers(head)
    using = re.match(r"using\s+(?:typename\s+)?[\w:\s]*::\s*(\w+)$", declared)
    if using:
        return using[1], refers(head)
    kind = re.match(r"(?:struct|class|union)\s+(\w+)", declared)
    if kind:
        members = re.findall(r"\busing\s+\w+\s*=([^;]*);", braced)
        return kind[1], refers(head) or any(refers(member) for member in members)
    before_value = re.split(r"(?<![=!<>])=(?!=)", declared, maxsplit=1)[0]
    if "(" not in before_value:
        name = re.findall(r"\w+", before_value)[-1]
        declared_type = before_value[: before_value.rindex(name)]
        return name, refers(declared_type) or (bool(DEDUCED.search(declared_type)) and refers(declared))
    name = next(m[1] for m in re.finditer(r"(\w+)\s*\(", declared) if m[1] not in NOT_A_NAME)
    result = declared[: declared.index(name)]
    return name, refers(head) or (bool(DEDUCED.search(result)) and "->" not in declared and refers(braced))


def exposing_names(header_text):
    """The names of ZelPy::Internals in `header_text` that hand out the library's internals, so
    that any other source using them uses those internals, however it spells them."""
    text = PREPROCESSOR.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), blank(header_text))
    bodies = []
    for match in INTERNALS_NAMESPACE.finditer(text):
        start = match.end() - 1
        bodies.append(text[start + 1: closing(text, start, "{", "}") - 1])
    assert bodies, "no namespace ZelPy::Internals found"
    names = set()

    def refers(part):
        return bool(INTERNAL.search(part)) or any(re.search(rf"\b{re.escape(n)}\b", part) for n in names)

    while True:
        before = len(names)
        pending = list(bodies)
        while pending:
            for head, braced in declarations(pending.pop()):
                nested = re.fullmatch(r"namespace\s+\w+", without_template_heads(head))
                if nested:
                    pending.append(braced[1:-1])
                    continue
                name, exposing = exposes(head, braced, refers)
                if exposing:
                    names.add(name)
        if len(names) == before:
            return names


def uses_of(names, path):
    """Where a source names any of `names`, in code: "file:line: name   (line)"."""
    if not names:
        return []
    pattern = re.compile(r"\b(?:" + "|".join(map(re.escape, sorted(names))) + r")\b")
    lines = path.read_text().splitlines()
    return [f"{path.name}:{number}: {match.group()}   ({lines[number - 1].strip()})"
            for number, line in code_lines(path) for match in pattern.finditer(line)]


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


def test_no_other_source_takes_the_internals_through_a_name_of_the_header():
    # An alias of an internal type, a class deriving from one, a function handing one out: using
    # such a name is using the internals, spelled another way.
    names = exposing_names((SRC / "BindingInternals.h").read_text())
    uses = [use for path in sorted(SRC.iterdir()) if path.suffix in (".h", ".cpp") and path.name not in OWNERS
            for use in uses_of(names, path)]
    assert not uses, "the binding library's internals used outside BindingInternals.h, through " \
                     "names of that header that hand them out:\n" + "\n".join(uses)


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


def test_the_checker_finds_the_internals_behind_the_header_s_names(tmp_path):
    header = """
#pragma once
#define ZEL_ROW(Class) template <> inline constexpr bool kRow<Class> = true;
namespace ZelPy::Internals
{
    namespace py = pybind11;
    using Record = const py::detail::type_info*;
    template <class M>
    using KeysOf = py::detail::KeysViewImpl<M>;
    using Kept = Record;
    struct View : py::detail::keys_view
    {
        int Size() { return 0; }
    };
    template <class M>
    struct ViewOf : KeysOf<M>
    {
    };
    struct Holder
    {
        using Inner = py::detail::instance;
    };
    py::detail::type_info* Find();
    inline const auto& Table() { return py::detail::get_internals().registered_instances; }
    void Adopt(py::detail::instance* instance, int count = 0);
    namespace pyd = pybind11::detail;
    using py::detail::values_view;
    namespace Nested
    {
        template <class T, class = std::enable_if_t<py::detail::is_comparable<T>::value>>
        void Compare(const T&);
    }

    // Names that hand out nothing of the library's internals, whatever their bodies use.
    static_assert(PYBIND11_VERSION_MINOR == 13, "the series");
    inline bool IsRegisteredAt(const void* address)
    {
        return py::detail::get_internals().registered_instances.count(address) != 0;
    }
    template <class T>
    inline constexpr bool kIsComparable = py::detail::is_comparable<T>::value;
    ZEL_ROWS(ZEL_ROW)
    template <class T>
    const char* SignatureName() { return py::detail::make_caster<T>::name.text; }
    class Opaque
    {
        Record mRecord = nullptr;
        friend Opaque Of(py::handle type);
    };
    inline Opaque Of(py::handle type) { Opaque kept; kept.mRecord = Find(); return kept; }
    template <class T, class... A>
    py::object NewObject(A&&... args) { auto* o = reinterpret_cast<py::detail::instance*>(0); return {}; }
    template <class Entry>
    decltype(auto) PartOf(Entry& entry) { return (entry.first); }
    template <class Map, template <class> class Impl, auto Iterate>
    struct MapView : Impl<Map>
    {
        py::iterator iter() override { return Iterate(this->map); }
    };
    template <class F>
    auto Wrap(F f) -> std::function<void()> { return [f] { py::detail::get_internals(); f(); }; }
}
namespace pybind11::detail
{
    template <> class type_caster<Other> {};
}
"""
    assert exposing_names(header) == {"Record", "KeysOf", "Kept", "View", "ViewOf", "Holder", "Find", "Table",
                                      "Adopt", "pyd", "values_view", "Compare"}

    source = tmp_path / "source.cpp"
    source.write_text(
        "// Internals::Record, in a comment\n"
        "const char* name = \"Internals::View\";\n"
        "Class<Internals::View>(m, \"View\");\n"
        "Internals::Record info;\n"
        "using Internals::KeysOf;\n"
        "DefView<Map, KeysOf>(cls);\n"
        "for (const auto& entry : ZelPy::Internals::Table()) {}\n"
        "bool found = Internals::IsRegisteredAt(p) && Internals::kIsComparable<int>; auto k = Internals::Of(t);\n"
        "std::unique_ptr<Internals::Holder::Inner> held;\n"
    )
    assert [use.split("   ")[0] for use in uses_of({"Record", "View", "KeysOf", "Table", "Holder"}, source)] == [
        "source.cpp:3: View", "source.cpp:4: Record", "source.cpp:5: KeysOf", "source.cpp:6: KeysOf",
        "source.cpp:7: Table", "source.cpp:9: Holder"]


def hex_version(text):
    """A version the library's PYBIND11_VERSION_HEX spells (0x020D0200) as a tuple: (2, 13, 2)."""
    value = int(text, 16)
    return (value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF)


def dotted(version):
    """(2, 13, 2) as "2.13.2", and (2, 14, 0) as "2.14"."""
    return ".".join(map(str, version[:2] if version[2] == 0 else version))


def test_one_range_of_the_library_everywhere():
    header = (SRC / "BindingInternals.h").read_text()
    pinned = re.search(r"PYBIND11_VERSION_HEX >= (0x[0-9A-Fa-f]{8}) && PYBIND11_VERSION_HEX < (0x[0-9A-Fa-f]{8})",
                       header)
    assert pinned, "BindingInternals.h has no static_assert on the library's version"
    lowest, following = hex_version(pinned[1]), hex_version(pinned[2])
    assert lowest[:2] == (2, 13) and following == (2, 14, 0), "one series of the library, 2.13"

    cmake = (ROOT / "CMakeLists.txt").read_text()
    assert (f"pybind11_VERSION VERSION_LESS {dotted(lowest)} OR NOT pybind11_VERSION VERSION_LESS "
            f"{dotted(following)}") in cmake
    for requirements in (ROOT / "pyproject.toml", ROOT / "requirements-dev.txt"):
        assert f"pybind11>={dotted(lowest)},<{dotted(following)}" in requirements.read_text(), requirements.name
    installed = tuple(int(part) for part in pybind11.__version__.split(".")[:3])
    assert lowest <= installed < following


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
    return [(name, bracket == "<") for bracket, name in INCLUDE.findall(blank(path.read_text(), literals=False))]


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
    # and no build option has to supply it. The module's headers that the header itself reads
    # (BindingTypes.h) are parts of it.
    parts = {name for name, system in includes(SRC / "BindingInternals.h") if not system}
    late = []
    for path in sorted(SRC.iterdir()):
        if path.name in OWNERS or path.name in parts:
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
