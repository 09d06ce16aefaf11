"""The binding library's internals stay in src/BindingInternals.h, by the rules its head comment
states, each checked here on the real tree and shown to find one line planted in a copy of a real
source:
  1. only that header includes the library's headers;
  2. no other source names the library's detail namespace, as written or once its macros are
     expanded;
  3. what the other sources call is declared in ZelPy::Internals before the library is read
     (where no type of its internals exists yet), with no deduced type, and after the library the
     header opens only the library's detail namespace and defines those names by their qualified
     names (which the compiler refuses unless they match a declaration): so nothing but opaque
     types leaves the header, by construction;
  4. no macro of its own outlives it, but its marker.
Besides: the library is pinned to one range of versions everywhere, every source that uses the
library includes the header first, a source that reads the conversions late does not build, and
the build forces no include on any source, so that each compiles as it is written."""
import concurrent.futures
import functools
import json
import os
import pathlib
import re
import shlex
import shutil
import subprocess
import sys
import sysconfig
import tempfile

import pybind11
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import UNDER_ASAN

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
HEADER = SRC / "BindingInternals.h"
CXX = os.environ.get("CXX", "g++")
# Its marker, which the module's headers that name converted types look for (rule 4).
MARKER = "ZEL_BINDING_INTERNALS_FIRST"
# The checks that take seconds (the preprocessor on every source or on a copy of the
# tree) run in the pass without the sanitizer only: the sources they read are the same in both.
normal_pass_only = pytest.mark.skipif(UNDER_ASAN, reason="a rule of the sources, checked in the pass without the "
                                                           "sanitizer")


def project_sources(root=ROOT):
    """Every source the module's rules hold: each file in src/ and its subfolders, whatever its name
    (any of them can be included), and those of the compiled tests, which read them."""
    return sorted(p for folder in (root / "src", root / "tests" / "cpp") for p in folder.rglob("*") if p.is_file())


def other_sources(root=ROOT):
    return [p for p in project_sources(root) if p != root / "src" / HEADER.name]


def is_unit(path):
    """Whether a source is compiled on its own (the others are read through its includes)."""
    return path.suffix == ".cpp"


def source_text(path):
    """A source's text; bytes that are not UTF-8 (in a file that is no C++ at all, say) read as
    replacement characters, so that every file can be searched."""
    return path.read_text(encoding="utf-8", errors="replace")


# Comments and literals, which name nothing: each is blanked, its line breaks kept.
NON_CODE = re.compile(r"""//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*'""", re.S)


def blank(text, literals=True):
    """`text` with its comments (and, unless `literals` is false, the insides of its string and
    character literals) blanked, line breaks kept."""
    def replace(match):
        found = match.group()
        if found[0] in "\"'":
            return found if not literals else found[0] + " " * (len(found) - 2) + found[-1]
        return re.sub(r"[^\n]", " ", found)
    return NON_CODE.sub(replace, text)


def compiler_flags():
    """The options the module's sources and its compiled tests build with, as far as reading them goes."""
    folders = [SRC, ROOT / "include", ROOT / "sim" / "sdk", ROOT / "sim" / "standin"]
    return ["-std=gnu++17", *(f"-I{folder}" for folder in folders),
            "-isystem", pybind11.get_include(), "-isystem", sysconfig.get_paths()["include"]]


def run_compiler(options, source_text=None, source=None, output=subprocess.PIPE):
    """The compiler run on `source` (a path) or on `source_text` (C++ read from standard input)."""
    command = [CXX, *compiler_flags(), *options]
    command += [str(source)] if source is not None else ["-x", "c++", "-"]
    return subprocess.run(command, input=source_text, stdout=output, stderr=subprocess.PIPE, text=True, timeout=300)


def preprocessed(source=None, source_text=None, options=()):
    """The preprocessor's output, megabytes of it, which a file takes faster than a pipe."""
    with tempfile.TemporaryFile("w+") as output:
        result = run_compiler(["-E", *options], source_text=source_text, source=source, output=output)
        assert result.returncode == 0, result.stderr
        output.seek(0)
        return output.read()


# A line marker, with the line break before it (a literal start keeps the search fast through the
# megabytes of the library's and the standard headers).
LINE_MARKER = re.compile(r'\n# (\d+) "((?:[^"\\]|\\.)*)"[^\n]*')


def pieces_by_file(text):
    """(file, number of its first line, text) of each piece of the preprocessor's output, as its
    line markers tell."""
    parts = LINE_MARKER.split("\n" + text)
    return [(parts[i + 1], int(parts[i]), parts[i + 2][1:]) for i in range(1, len(parts) - 2, 3)]


def lines_by_file(text):
    """(file, line number, text) of each line of the preprocessor's output."""
    for name, first, piece in pieces_by_file(text):
        for number, line in enumerate(piece.splitlines(), first):
            yield name, number, line


@functools.lru_cache(maxsize=None)
def real_path(name):
    """The file a line marker or a location names, resolved; None for the compiler's own
    (<built-in>, <command-line>, <stdin>)."""
    return None if name is None or name.startswith("<") else os.path.realpath(name)


def same_file(name, path):
    return real_path(name) is not None and real_path(name) == real_path(str(path))


# ---- Rule 1: only BindingInternals.h includes the library's headers.

INCLUDE = re.compile(r"^[ \t]*#[ \t]*(?:include|include_next|import)\b[ \t]*(.*)$", re.M)
LITERAL_HEADER = re.compile(r'([<"])([^>"]+)[>"]\s*')


def include_operands(path):
    """What each #include of a source names, as written: <name>, "name" or a macro."""
    return [operand.strip() for operand in INCLUDE.findall(blank(source_text(path), literals=False))]


def included(path):
    """The headers a source includes, in order: (name, whether in angle brackets); a header a
    macro names is (the macro, None)."""
    found = []
    for operand in include_operands(path):
        literal = LITERAL_HEADER.fullmatch(operand)
        found.append((literal[2], literal[1] == "<") if literal else (operand, None))
    return found


def library_includes(path):
    """The includes of a source that read a header of the library, or that a macro names (which
    might be one)."""
    return [f"{path.name}: #include {operand}" for operand in include_operands(path)
            if not LITERAL_HEADER.fullmatch(operand) or re.search(r"""[<"/]pybind11/""", operand)]


def library_includes_outside_the_header(root=ROOT):
    return [line for path in other_sources(root) for line in library_includes(path)]


def test_only_the_internals_header_includes_the_library():
    assert any(name == "pybind11/pybind11.h" for name, _ in included(HEADER))
    found = library_includes_outside_the_header()
    assert not found, "sources other than BindingInternals.h that include the binding library:\n" + "\n".join(found)


def test_rule_1_finds_a_library_include(tmp_path):
    copy = tmp_path / "StreamPy.h"
    copy.write_text("#include <pybind11/stl.h>\n" + (SRC / "StreamPy.h").read_text())
    assert library_includes(copy) == ["StreamPy.h: #include <pybind11/stl.h>"]


# ---- Rule 2: no other source names the library's detail namespace.

# The namespace named, or the library's namespace reopened (to specialise what it picks by type).
NAMES_DETAIL = re.compile(r"\bdetail\b|\bnamespace\s+(?:pybind11|PYBIND11_NAMESPACE)\b")
MACRO = re.compile(r"^#define (\w+)(?:\([^)]*\))?(.*)$")


def library_macros_naming_detail(preprocessed_header):
    """The library's macros whose expansion names its detail namespace (the ones that declare
    conversions, PYBIND11_MAKE_OPAQUE and PYBIND11_TYPE_CASTER, and the like), from the
    preprocessor's view of BindingInternals.h, which reads every header of the library the module
    uses."""
    library = real_path(pybind11.get_include()) + os.sep
    bodies = {}
    for name, _, line in lines_by_file(preprocessed_header):
        macro = MACRO.match(line)
        if macro and real_path(name) and real_path(name).startswith(library):
            bodies[macro[1]] = set(re.findall(r"\w+", macro[2]))
    naming = {"detail"}
    while True:
        grown = naming | {name for name, words in bodies.items() if words & naming}
        if grown == naming:
            return naming - {"detail"}
        naming = grown


@pytest.fixture(scope="module")
def header_definitions():
    """The preprocessor's view of BindingInternals.h with every #define and #undef kept."""
    return preprocessed(source_text=f'#include "{HEADER}"\n', options=["-dD"])


def words_naming_detail(path, macros):
    """Where a source's code (comments and literals blanked) names the detail namespace, reopens
    the library's namespace or uses a macro of the library that names it: "file:line: what"."""
    pattern = re.compile(NAMES_DETAIL.pattern + "".join(rf"|\b{m}\b" for m in sorted(macros)))
    return [f"{path.name}:{number}: {match.group()}"
            for number, line in enumerate(blank(source_text(path)).splitlines(), 1)
            for match in pattern.finditer(line)]


def detail_named_outside_the_header(macros, root=ROOT):
    return [use for path in other_sources(root) for use in words_naming_detail(path, macros)]


def test_no_other_source_names_the_detail_namespace(header_definitions):
    macros = library_macros_naming_detail(header_definitions)
    assert {"PYBIND11_MAKE_OPAQUE", "PYBIND11_TYPE_CASTER"} <= macros
    found = detail_named_outside_the_header(macros)
    assert not found, "the library's detail namespace named outside BindingInternals.h:\n" + "\n".join(found)


def test_rule_2_finds_the_word_in_code_only(tmp_path, header_definitions):
    # Found in the macro's definition; the same words in a comment name nothing.
    text = (SRC / "StreamPy.h").read_text()
    copy = tmp_path / "StreamPy.h"
    copy.write_text(text + "#define R(T) ::pybind11::detail::get_type_info(typeid(T))  // not py::detail::\n")
    line = len(text.splitlines()) + 1
    assert words_naming_detail(copy, library_macros_naming_detail(header_definitions)) == [f"StreamPy.h:{line}: detail"]


def expanded_uses(unit, checked):
    """Where the code that the compiler reads from the files `checked` while it reads `unit`, macros
    expanded (the library's and the module's), names the detail namespace or reopens the
    library's namespace: "file:line: what"."""
    checked = {real_path(str(path)) for path in checked}
    return [f"{pathlib.Path(name).name}:{first + piece.count(chr(10), 0, match.start())}: {match.group()}"
            for name, first, piece in pieces_by_file(preprocessed(source=unit))
            if real_path(name) in checked
            for match in NAMES_DETAIL.finditer(blank(piece))]


@normal_pass_only
def test_no_other_source_names_the_detail_namespace_through_a_macro():
    # What the preprocessor makes of each other source: a macro of the library or of the module
    # that expands to the namespace (by pasting, say) names it as well as the word.
    others = other_sources()
    units = [path for path in others if is_unit(path)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        found = sorted({use for uses in pool.map(lambda unit: expanded_uses(unit, others), units) for use in uses})
    assert not found, "the library's detail namespace named, macros expanded, outside BindingInternals.h:\n" + \
        "\n".join(found)


@normal_pass_only
def test_rule_2_finds_the_word_made_by_a_macro(tmp_path, header_definitions):
    text = (SRC / "ZelErrorPy.cpp").read_text()
    copy = tmp_path / "ZelErrorPy.cpp"
    copy.write_text(text + "static auto& kTable = ::pybind11::PYBIND11_CONCAT(de, tail)::get_internals();\n")
    line = len(text.splitlines()) + 1
    assert words_naming_detail(copy, library_macros_naming_detail(header_definitions)) == []
    assert expanded_uses(copy, [copy]) == [f"ZelErrorPy.cpp:{line}: detail"]


# ---- Rule 3: what the other sources call is declared before the library, and defined after it.

LIBRARY_INCLUDE = re.compile(r"^[ \t]*#[ \t]*include[ \t]*<pybind11/", re.M)
PREPROCESSOR_LINE = re.compile(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", re.M)
# A definition by a qualified name of the interface: nothing before the name but the words of a
# template head, of specifiers and of a type.
QUALIFIED_DEFINITION = re.compile(r"^[\w:<>,.*& ]*?\bZelPy::Internals::\w+ ?\(")
AFTER_THE_LIBRARY = re.compile(r"^namespace pybind11::detail(?:::\w+)?$|^static_assert ?\(")


def file_scope(code):
    """The declarations at file scope of `code` (comments, literals and preprocessor lines
    blanked), each as its text up to its body or its semicolon, spaces collapsed."""
    heads, depth, start = [], 0, 0
    for index, mark in enumerate(code):
        if mark == "{":
            if depth == 0:
                heads.append(code[start:index])
            depth += 1
        elif mark == "}":
            depth -= 1
            start = index + 1 if depth == 0 else start
        elif mark == ";" and depth == 0:
            heads.append(code[start:index])
            start = index + 1
    return [" ".join(head.split()) for head in heads if head.strip()]


def interface_faults(header):
    """Where the header breaks rule 3: a word of the library's internals or a deduced type before
    the library's include, or a declaration at file scope that the rule does not allow."""
    text = header.read_text()
    library = LIBRARY_INCLUDE.search(text)
    assert library, f"{header.name} includes no header of the library"
    code = PREPROCESSOR_LINE.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), blank(text))
    before, after = code[:library.start()], code[library.start():]
    # PYBIND11_MAKE_OPAQUE(Type) declares a conversion in the library's detail namespace, and
    # takes no semicolon.
    after = re.sub(r"\bPYBIND11_MAKE_OPAQUE\s*\([^()]*\)", " ", after)
    faults = [f"before the library: {word}" for word in re.findall(r"\b(?:detail|auto|decltype)\b", before)]
    faults += [f"before the library: {head}" for head in file_scope(before)
               if head not in ("namespace pybind11", "namespace ZelPy::Internals")]
    faults += [f"after the library: {head}" for head in file_scope(after)
               if not AFTER_THE_LIBRARY.match(head) and not QUALIFIED_DEFINITION.match(head)]
    return faults


def test_the_internals_header_declares_its_names_before_the_library_and_defines_them_after():
    assert interface_faults(HEADER) == []


TABLE = "inline auto Table() -> const auto& { return ::pybind11::detail::get_internals().registered_instances; }"


@pytest.mark.parametrize("where, planted, found", [
    ("in the declarations", "    " + TABLE, ["before the library: auto", "before the library: auto",
                                               "before the library: detail"]),
    ("after the library, in the namespace", f"namespace ZelPy::Internals {{ {TABLE} }}",
     ["after the library: namespace ZelPy::Internals"]),
    ("after the library, at file scope", TABLE, ["after the library: inline auto Table() -> const auto&"]),
])
def test_rule_3_finds_a_name_that_hands_out_internals(tmp_path, where, planted, found):
    lines = HEADER.read_text().splitlines()
    at = lines.index("namespace ZelPy::Internals") + 2 if where == "in the declarations" else len(lines)
    lines.insert(at, planted)
    copy = tmp_path / HEADER.name
    copy.write_text("\n".join(lines) + "\n")
    assert interface_faults(copy) == found


# ---- Rule 4: no macro of BindingInternals.h outlives it, but its marker.

def surviving_macros(preprocessed_header, header):
    """The macros defined in `header` that are still defined once it has been read, by the
    preprocessor's own account of every #define and #undef."""
    defined = {}
    for name, _, line in lines_by_file(preprocessed_header):
        directive = re.match(r"#(define|undef) (\w+)", line)
        if directive and directive[1] == "define":
            defined[directive[2]] = name
        elif directive:
            defined.pop(directive[2], None)
    return sorted(macro for macro, name in defined.items() if same_file(name, header))


def test_no_macro_of_the_header_outlives_it(header_definitions):
    assert surviving_macros(header_definitions, HEADER) == [MARKER]


@normal_pass_only
def test_rules_4_and_2_find_a_macro_left_defined_and_its_use(tmp_path):
    # A macro that the header leaves defined hands out whatever it expands to, to any source that
    # reads the header: rule 4 finds it defined, rule 2 finds it used (macros expanded).
    copy = tmp_path / "src"
    shutil.copytree(SRC, copy)
    definition = "#define R(T) ::pybind11::detail::get_type_info(typeid(T))"
    (copy / HEADER.name).write_text(HEADER.read_text() + definition + "\n")
    source = copy / "ZelErrorPy.cpp"
    text = source.read_text()
    source.write_text(text + "static const auto* kRecord = R(int);\n")

    definitions = preprocessed(source_text=f'#include "{copy / HEADER.name}"\n', options=["-dD"])
    assert surviving_macros(definitions, copy / HEADER.name) == ["R", MARKER]
    assert expanded_uses(source, [source]) == [f"ZelErrorPy.cpp:{len(text.splitlines()) + 1}: detail"]


# ---- The header first, in every source that uses the library.

# The library named in code: its namespace, the module's alias of it, its macros.
NAMES_LIBRARY = re.compile(r"\bpybind11\b|\bpy::|\bPYBIND11_\w+")


def resolve(name, including, src=SRC):
    """The module's header a quoted include names, as the compiler finds it: beside the including
    file, then in src/."""
    for folder in (including.parent, src):
        if (folder / name).exists():
            return folder / name
    return None


def reads_the_header(path, src=SRC, seen=None):
    """Whether a source reads BindingInternals.h (the one in `src`), itself or through the module's
    headers."""
    seen = set() if seen is None else seen
    seen.add(path)
    for name, system in included(path):
        found = resolve(name, path, src) if system is False else None
        if found == src / HEADER.name:
            return True
        if found is not None and found not in seen and reads_the_header(found, src, seen):
            return True
    return False


def header_parts(src=SRC):
    """The module's headers that BindingInternals.h (the one in `src`) reads itself, after the library."""
    header = src / HEADER.name
    return {resolve(name, header, src) for name, system in included(header) if system is False} - {None}


def sources_reading_the_library_late(root=ROOT):
    """The sources that use the library (a source compiled on its own that reads the header, any
    other that names the library) and do not include BindingInternals.h first, but the header's
    own parts."""
    src = root / "src"
    parts = header_parts(src)
    late = []
    for path in other_sources(root):
        if path in parts:
            continue
        uses = reads_the_header(path, src) if is_unit(path) else bool(NAMES_LIBRARY.search(blank(source_text(path))))
        if uses and included(path)[:1] != [("BindingInternals.h", False)]:
            late.append(f"{path.name}: first includes {included(path)[:1]}")
    return late


def test_every_source_using_the_library_includes_the_internals_header_first():
    # Every source that reads the library (a header that names it) includes the header first:
    # nothing converts a type before its conversion is declared, whatever includes what, and no
    # build option has to supply it. The module's headers that the header itself reads are parts
    # of it; those of them that name converted types stop a build that reads them first (below).
    late = sources_reading_the_library_late()
    assert not late, "sources that use the binding library without including BindingInternals.h first:\n" + \
        "\n".join(late)


def parts_naming_the_library():
    return sorted(p.name for p in header_parts() if NAMES_LIBRARY.search(blank(p.read_text())))


@pytest.mark.parametrize(
    "source, refusal",
    [
        # As every source of the module begins: the header first, then whatever it reads.
        pytest.param('#include "BindingInternals.h"\n#include "BindingTypes.h"\n#include "TextPy.h"\n', None,
                     id="internals-first"),
        # A source that reads the binding library first stops (which, by rule 1, only an include
        # forced by a build option or a source outside the module could do).
        pytest.param('#include <pybind11/pybind11.h>\n#include "BindingInternals.h"\n',
                     "BindingInternals.h must be read before the binding library", id="library-first"),
    ] + [
        # So does one that reads first a part of the header that names the library.
        pytest.param(f'#include "{part}"\n', f"{part} is read after BindingInternals.h", id=f"{part}-first")
        for part in parts_naming_the_library()
    ],
)
@pytest.mark.skipif(sys.platform != "linux", reason="the compiler's options are those of the Linux build")
def test_a_source_reading_the_conversions_late_does_not_build(source, refusal):
    result = run_compiler(["-fsyntax-only", "-Wfatal-errors"], source_text=source)
    if refusal is None:
        assert result.returncode == 0, result.stderr
    else:
        assert result.returncode != 0 and refusal in result.stderr, result.stderr


# ---- Every file of the sources, whatever its name.

def copy_of_the_sources(tmp_path):
    """A copy of the folders whose files the rules read, as a tree of its own."""
    for folder in ("src", "tests/cpp"):
        shutil.copytree(ROOT / folder, tmp_path / folder)
    return tmp_path


@pytest.mark.parametrize("planted", ["src/Conversions.hpp", "src/Conversions.inl", "src/impl/Tables.ipp",
                                     "src/Conversions", "tests/cpp/Fixture.hpp"])
def test_the_rules_read_a_header_of_any_name(tmp_path, header_definitions, planted):
    # A header is read whatever it is named, in a subfolder or without a suffix: a source can
    # include any file, so every file of src/ (and of the compiled tests) is held to the rules.
    tree = copy_of_the_sources(tmp_path)
    path = tree / planted
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("#pragma once\n#include <pybind11/stl.h>\n"
                    "inline auto& Table() { return ::pybind11::detail::get_internals(); }\n")
    assert library_includes_outside_the_header(tree) == [f"{path.name}: #include <pybind11/stl.h>"]
    assert detail_named_outside_the_header(library_macros_naming_detail(header_definitions), tree) == \
        [f"{path.name}:3: detail"]
    assert sources_reading_the_library_late(tree) == [f"{path.name}: first includes [('pybind11/stl.h', True)]"]


def test_a_file_that_is_not_text_is_searched_without_failing(tmp_path, header_definitions):
    tree = copy_of_the_sources(tmp_path)
    (tree / "src" / "logo.png").write_bytes(b"\x89PNG\r\n\x1a\n\x00\xff\xfe" + bytes(range(256)))
    assert library_includes_outside_the_header(tree) == []
    assert detail_named_outside_the_header(library_macros_naming_detail(header_definitions), tree) == []
    assert sources_reading_the_library_late(tree) == []


# ---- The library's version.

def hex_version(text):
    """A version the library's PYBIND11_VERSION_HEX spells (0x020D0200) as a tuple: (2, 13, 2)."""
    value = int(text, 16)
    return (value >> 24, (value >> 16) & 0xFF, (value >> 8) & 0xFF)


def dotted(version):
    """(2, 13, 2) as "2.13.2", and (2, 14, 0) as "2.14"."""
    return ".".join(map(str, version[:2] if version[2] == 0 else version))


def test_one_range_of_the_library_everywhere():
    header = HEADER.read_text()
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


# ---- No include forced by the build.

def build_id(path):
    """The build ID the linker wrote into an ELF file (its GNU build-ID note), in hexadecimal, as
    binutils' readelf (beside the compiler these tests run) reads it; None for a file that has none.
    Installing the file rewrites parts of it (its run-time search path), not this."""
    notes = subprocess.run(["readelf", "--notes", str(path)], capture_output=True, text=True).stdout
    found = re.search(r"Build ID: ([0-9a-f]+)", notes)
    return found.group(1) if found else None


def module_build_folder(module, root=ROOT):
    """The build folder under build/ (one that holds a CMake cache) that made the module file
    `module`: the one whose own module has its build ID, whether the module was installed from
    there or is loaded there. None when no build folder there made it (or it has no build ID)."""
    made = build_id(module)
    for cache in sorted((root / "build").glob("**/CMakeCache.txt")):
        built = cache.parent / module.name
        if made is not None and built.is_file() and build_id(built) == made:
            return cache.parent
    return None


def compile_commands():
    """The entries of compile_commands.json and the file they come from: those of the build that
    made the module under test, which must export its commands."""
    module = pathlib.Path(zel.__file__)
    folder = module_build_folder(module)
    if folder is None:
        pytest.skip(f"the build that made the module under test ({module}) is not under {ROOT / 'build'} "
                    "(or was built again since), so its compile commands are not at hand")
    path = folder / "compile_commands.json"
    assert path.exists(), f"{folder} holds no compile_commands.json: the build does not export its commands"
    entries = json.loads(path.read_text())
    elsewhere = sources_elsewhere(entries)
    if elsewhere is not None:
        pytest.skip(f"the compile commands in {path} are those of the sources in {elsewhere}, not of this tree's "
                    f"({ROOT}): the tree was copied or moved with its build folder; build it again here "
                    "(scripts/setup.sh) to check them")
    return path, entries


def sources_elsewhere(entries, root=ROOT):
    """Where the sources of compile_commands.json entries are, when none of them is in the tree at
    `root`: a tree copied or moved with its build folder keeps the commands written for the place
    where it was built. None when some of them are in the tree (or there are none)."""
    sources = [pathlib.Path(e["directory"], e["file"]).resolve() for e in entries]
    if not sources or any(source.is_relative_to(root) for source in sources):
        return None
    return pathlib.Path(os.path.commonpath(sources))


def test_the_commands_read_are_those_of_the_build_that_made_the_module(tmp_path):
    # Not those of the newest build folder: the compiled tests' build, say, made after the module
    # and with a command for a source of src/ among its own.
    module, other = pathlib.Path(zel.__file__), pathlib.Path(sim.__file__)
    build = tmp_path / "build"

    def place(folder, binary, cache=True):
        folder.mkdir(parents=True, exist_ok=True)
        if cache:
            (folder / "CMakeCache.txt").touch()
            command = {"directory": str(folder), "file": str(SRC / "ZelException.cpp"), "command": "g++ -c"}
            (folder / "compile_commands.json").write_text(json.dumps([command]))
        (folder / module.name).unlink(missing_ok=True)
        (folder / module.name).symlink_to(binary)

    place(build / "release", module)
    place(build / "cpp", other)
    os.utime(build / "release" / "compile_commands.json", (1, 1))
    place(build / "sdk-check" / "target", module, cache=False)  # installed there: no build folder
    place(build / "sdk-check" / "build", other)
    assert module_build_folder(module, tmp_path) == build / "release"
    # Built again since the module was installed: no folder holds its commands any more.
    place(build / "release", other)
    assert module_build_folder(module, tmp_path) is None


def test_commands_written_for_the_sources_of_another_place_are_told_apart(tmp_path):
    original, copy = tmp_path / "original", tmp_path / "copy"

    def entries(root):
        build = root / "build" / "release"
        return [{"directory": str(build), "file": str(root / "src" / "ZelErrorPy.cpp"), "command": "g++ -c"},
                {"directory": str(build), "file": "../../sim/sdk/SimLogger.cpp", "command": "g++ -c"}]

    assert sources_elsewhere(entries(original), original) is None
    # The copy's build folder, copied with it, holds the original's commands.
    assert sources_elsewhere(entries(original), copy) == original
    # Some of this tree's sources among them: they are this tree's commands, whatever else they hold.
    assert sources_elsewhere(entries(original) + entries(copy)[1:], copy) is None
    assert sources_elsewhere([], copy) is None


# Options that read a file ahead of the source, the file joined or following, in gcc's and clang's
# forms; and a response file, which could hold one.
FORCED_INCLUDE = re.compile(r"^(?:-include|-imacros|--include(?:=|$)|--imacros(?:=|$)|@)")


def forced_includes(entry):
    """The options of a compile_commands.json entry that read another file ahead of its source."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    return [word for word in words if FORCED_INCLUDE.match(word)]


def test_the_build_forces_no_include():
    # Every source is compiled as it is written, nothing read ahead of it: what an editor or a
    # lone compiler invocation gets is what the build gets.
    path, entries = compile_commands()
    named = {pathlib.Path(e["directory"], e["file"]).resolve() for e in entries}
    missing = [s.name for s in sorted(SRC.glob("*.cpp")) if s.resolve() not in named]
    assert not missing, f"{path} has no command for {missing}: rebuild (scripts/setup.sh)"
    forced = [f"{e['file']}: {word}" for e in entries for word in forced_includes(e)]
    assert not forced, f"{path}: includes forced by the build:\n" + "\n".join(forced)


@pytest.mark.parametrize("options, forced", [
    (["-include", "/s/H.h"], ["-include"]),
    (["--include=/s/H.h"], ["--include=/s/H.h"]),
    (["-imacros", "/s/M.h"], ["-imacros"]),
    (["@/s/options.rsp"], ["@/s/options.rsp"]),
    # Folders to search, which read nothing ahead.
    (["--include-directory=/s", "-iquote", "/s", "-I/s"], []),
])
def test_an_include_forced_in_a_build_command_is_found(options, forced):
    _, entries = compile_commands()
    entry = next(e for e in entries if e["file"].endswith("ZelErrorPy.cpp"))
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    assert forced_includes(entry) == []
    assert forced_includes({"directory": entry["directory"], "arguments": [words[0], *options, *words[1:]]}) == forced
