"""The binding library's internals stay in src/BindingInternals.h, by the four rules its head
comment states, each checked here on the real tree and shown to find a line planted in a copy of a
real source:
  1. only that header includes the library's headers;
  2. no other source names the library's detail namespace, as written or once its macros are
     expanded;
  3. what it declares in ZelPy::Internals, the names the other sources call, hands out no type of
     that namespace (checked on the types as the compiler sees them, through libclang), and it
     declares nothing elsewhere but in the library's detail namespace;
  4. no macro of its own outlives it, but its marker.
Besides: the library is pinned to one series everywhere, every source that uses the library
includes the header first, a source that reads the conversions late does not build, and the build
forces no include on any source, so that each compiles as it is written."""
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

from conftest import UNDER_ASAN

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
HEADER = SRC / "BindingInternals.h"
CXX = os.environ.get("CXX", "g++")
# Its marker, which the module's headers that name converted types look for (rule 4).
MARKER = "ZEL_BINDING_INTERNALS_FIRST"
# The checks that take seconds (libclang, the preprocessor on every source or on a copy of the
# tree) run in the pass without the sanitizer only: the sources they read are the same in both.
normal_pass_only = pytest.mark.skipif(UNDER_ASAN, reason="a rule of the sources, checked in the pass without the "
                                                           "sanitizer")


def project_sources():
    """Every source the module's rules hold: those of src/, and the compiled tests, which read them."""
    return sorted(p for folder in (SRC, ROOT / "tests" / "cpp") for p in folder.iterdir() if p.suffix in (".h", ".cpp"))


def other_sources():
    return [p for p in project_sources() if p != HEADER]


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
    return [operand.strip() for operand in INCLUDE.findall(blank(path.read_text(), literals=False))]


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


def test_only_the_internals_header_includes_the_library():
    assert any(name == "pybind11/pybind11.h" for name, _ in included(HEADER))
    found = [line for path in other_sources() for line in library_includes(path)]
    assert not found, "sources other than BindingInternals.h that include the binding library:\n" + "\n".join(found)


@pytest.mark.parametrize("planted", ["#include <pybind11/stl.h>", '#include "pybind11/detail/common.h"',
                                     "#include ZEL_LIBRARY_HEADER"])
def test_rule_1_finds_a_library_include(tmp_path, planted):
    copy = tmp_path / "StreamPy.h"
    copy.write_text(planted + "\n" + (SRC / "StreamPy.h").read_text())
    assert library_includes(copy) == [f"StreamPy.h: {planted}"]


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
            for number, line in enumerate(blank(path.read_text()).splitlines(), 1)
            for match in pattern.finditer(line)]


def test_no_other_source_names_the_detail_namespace(header_definitions):
    macros = library_macros_naming_detail(header_definitions)
    assert {"PYBIND11_MAKE_OPAQUE", "PYBIND11_TYPE_CASTER"} <= macros
    found = [use for path in other_sources() for use in words_naming_detail(path, macros)]
    assert not found, "the library's detail namespace named outside BindingInternals.h:\n" + "\n".join(found)


@pytest.mark.parametrize("planted, found", [
    ("auto& table = py::detail::get_internals();", "detail"),
    ("namespace pyd = pybind11::detail;", "detail"),
    ("namespace pybind11 { template <> struct polymorphic_type_hook<ZelPy::Plane<int>>; }", "namespace pybind11"),
    ("PYBIND11_MAKE_OPAQUE(std::vector<long>)", "PYBIND11_MAKE_OPAQUE"),
    ("// py::detail::get_internals(), in a comment", None),
    ('const char* kText = "py::detail";', None),
    ("ClassDetail::Adapt(detailed);", None),
])
def test_rule_2_finds_the_word_in_code_only(tmp_path, header_definitions, planted, found):
    text = (SRC / "StreamPy.h").read_text()
    copy = tmp_path / "StreamPy.h"
    copy.write_text(text + planted + "\n")
    line = len(text.splitlines()) + 1
    expected = [] if found is None else [f"StreamPy.h:{line}: {found}"]
    assert words_naming_detail(copy, library_macros_naming_detail(header_definitions)) == expected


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
    units = [path for path in others if path.suffix == ".cpp"]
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


# ---- Rule 3: internals leave BindingInternals.h only as opaque types.

def libclang_arguments():
    """libclang reads the header as the build's compiler does: the same folders, and gcc's own
    headers (stddef.h) that libclang's copy of the library lacks."""
    gcc_headers = subprocess.run([CXX, "-print-file-name=include"], capture_output=True, text=True,
                                 check=True).stdout.strip()
    return ["-x", "c++", "-std=c++17", f"-I{SRC}", f"-I{ROOT / 'include'}", "-isystem", pybind11.get_include(),
            "-isystem", sysconfig.get_paths()["include"], "-isystem", gcc_headers]


def parsed(header):
    """libclang's view of a header, function bodies skipped (the types of functions whose result
    is deduced from their body are still deduced); any error fails, as a partial parse vouches for
    nothing."""
    from clang import cindex
    unit = cindex.Index.create().parse(str(header), args=libclang_arguments(),
                                       options=cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
    errors = [str(d) for d in unit.diagnostics if d.severity >= cindex.Diagnostic.Error]
    assert not errors, f"libclang cannot read {header.name}:\n" + "\n".join(errors[:20])
    return unit


def qualified_name(cursor):
    from clang import cindex
    parts = []
    while cursor is not None and cursor.kind != cindex.CursorKind.TRANSLATION_UNIT:
        parts.append(cursor.spelling)
        cursor = cursor.semantic_parent
    return "::".join(reversed(parts))


def in_detail(declaration):
    """Whether a declaration is the library's detail namespace or in it; for a namespace alias,
    whether the namespace it stands for is."""
    from clang import cindex
    if declaration.kind == cindex.CursorKind.NAMESPACE_ALIAS:
        targets = [c.referenced for c in declaration.get_children() if c.kind == cindex.CursorKind.NAMESPACE_REF]
        return bool(targets) and in_detail(targets[-1])
    return (qualified_name(declaration) + "::").startswith("pybind11::detail::")


# What may stand before the name of a variable template of a built-in type.
BUILT_IN_SPECIFIERS = {"inline", "constexpr", "static", "const", "volatile", "bool", "char", "signed", "unsigned",
                       "short", "int", "long", "float", "double"}


def handed_out(unit, header):
    """What BindingInternals.h (parsed: `unit`) hands out of the library's detail namespace, as
    (line, name, what): through its names in ZelPy::Internals (a function's result or
    parameters, a variable's type, an alias, a namespace alias, a using-declaration or -directive, a
    class's bases and its members but the private ones, a friend declared or defined elsewhere,
    a template parameter's default), or by declaring anything outside ZelPy::Internals and the
    library's detail namespace. A type is read as the compiler sees it (aliases resolved, results
    deduced) and by the names it is spelled with (a type that depends on a template parameter
    shows no namespace once resolved); a type that stays unknown until instantiation (an `auto`
    or `decltype` result of a template, a variable template of a type that is not built in) and
    a closure are refused, as they cannot be checked."""
    from clang import cindex
    K = cindex.CursorKind
    faults = []

    def fault(cursor, what):
        # The first fault of each declaration.
        named = cursor.referenced if cursor.kind.is_reference() and cursor.referenced is not None else cursor
        line, name = cursor.location.line, named.spelling or cursor.kind.name.lower()
        if not any(found[:2] == (line, name) for found in faults):
            faults.append((line, name, what))

    def own(cursor):
        return cursor.location.file is not None and same_file(cursor.location.file.name, header)

    def names_detail(cursor, seen):
        """The names of the detail namespace that `cursor` is spelled with, outside function bodies
        and expressions, through aliases too."""
        for child in cursor.get_children():
            if child.kind == K.COMPOUND_STMT or child.kind.is_expression() or child.kind.is_statement():
                continue
            if child.kind in (K.TYPE_REF, K.TEMPLATE_REF, K.NAMESPACE_REF):
                target = child.referenced
                if target is None or target.hash in seen:
                    continue
                seen.add(target.hash)
                if in_detail(target):
                    yield qualified_name(target)
                elif target.kind in (K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL, K.TYPE_ALIAS_TEMPLATE_DECL, K.NAMESPACE_ALIAS):
                    yield from names_detail(target, seen)
            else:
                yield from names_detail(child, seen)

    def check_spelling(cursor, spelled=None):
        """Faults `cursor` for the first name of the detail namespace it is spelled with (or its
        parts `spelled` are)."""
        for part in [cursor] if spelled is None else spelled:
            for name in names_detail(part, set()):
                fault(cursor, f"spelled with {name}")
                return

    def check_type(cursor, what, type_, deduced=True):
        spelled = type_.get_canonical().spelling
        if "pybind11::detail::" in spelled:
            fault(cursor, f"{what} is {spelled}, of the library's detail namespace")
        elif "(lambda at " in spelled:
            fault(cursor, f"{what} is a closure, which the check cannot see into")
        elif deduced and re.search(r"\bauto\b|\bdecltype\s*\(", spelled):
            fault(cursor, f"{what} is {spelled}, unknown until the template is instantiated")

    def check_variable_template(cursor):
        # libclang shows no type for a variable template: one of a built-in type is read from
        # its tokens, back from its name to the end of its template head.
        tokens = [t.spelling for t in cursor.get_tokens()]
        try:
            before = tokens[: tokens.index(cursor.spelling)]
        except ValueError:
            before = []
        head = before[len(before) - before[::-1].index(">"):] if ">" in before else None
        if head is None or not set(head) <= BUILT_IN_SPECIFIERS:
            fault(cursor, f"a variable template of a type the check cannot see ({' '.join(before)}): "
                          "give it a built-in type")

    text = header.read_bytes()
    functions = {}  # the header's own declarations of each function, by the first of them

    def collect(cursor):
        for child in cursor.get_children():
            if child.kind in (K.FUNCTION_DECL, K.FUNCTION_TEMPLATE) and own(child):
                functions.setdefault(child.canonical.hash, []).append(child)
            elif child.kind in (K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.FRIEND_DECL):
                collect(child)

    def defined_here(function):
        # Bodies are skipped, so a definition is a declaration of the header followed by one.
        return any(text[c.extent.end.offset:].lstrip().startswith((b"{", b"try"))
                   for c in functions.get(function.canonical.hash, []))

    def check_friend(cursor):
        # A friend reads the private members, which may hold internals: one defined elsewhere
        # would hand them out.
        for friend in cursor.get_children():
            if friend.kind not in (K.FUNCTION_DECL, K.FUNCTION_TEMPLATE) or not defined_here(friend):
                fault(friend, f"a friend that is not a function defined in {header.name}")

    def check_template_parameters(cursor):
        # Their defaults are read with the declaration's spelling; an `auto` parameter is one the
        # caller fills.
        for parameter in cursor.get_children():
            if parameter.kind == K.TEMPLATE_NON_TYPE_PARAMETER:
                check_type(cursor, f"the type of its template parameter {parameter.spelling}", parameter.type,
                           deduced=False)

    def check_declaration(cursor, in_class):
        kind = cursor.kind
        if kind == K.FRIEND_DECL:
            check_friend(cursor)
            return
        if in_class and cursor.access_specifier == cindex.AccessSpecifier.PRIVATE:
            return
        if kind == K.NAMESPACE:
            for child in cursor.get_children():
                check_declaration(child, False)
        elif kind in (K.STATIC_ASSERT, K.CXX_ACCESS_SPEC_DECL, K.ENUM_DECL) or kind.is_attribute():
            pass
        elif kind in (K.NAMESPACE_ALIAS, K.USING_DIRECTIVE, K.USING_DECLARATION):
            check_spelling(cursor)
            target = cursor.referenced
            if target is not None and target != cursor and in_detail(target):
                fault(cursor, f"names {qualified_name(target)}")
        elif kind in (K.TYPEDEF_DECL, K.TYPE_ALIAS_DECL):
            check_type(cursor, "the type it stands for", cursor.underlying_typedef_type)
            check_spelling(cursor)
        elif kind == K.TYPE_ALIAS_TEMPLATE_DECL:
            check_template_parameters(cursor)
            for child in cursor.get_children():
                if child.kind == K.TYPE_ALIAS_DECL:
                    check_declaration(child, in_class)
        elif kind in (K.CLASS_DECL, K.STRUCT_DECL, K.UNION_DECL, K.CLASS_TEMPLATE,
                      K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION):
            check_template_parameters(cursor)
            heads = (K.CXX_BASE_SPECIFIER, K.TEMPLATE_TYPE_PARAMETER, K.TEMPLATE_NON_TYPE_PARAMETER,
                     K.TEMPLATE_TEMPLATE_PARAMETER)
            check_spelling(cursor, [c for c in cursor.get_children() if c.kind in heads])
            for child in cursor.get_children():
                if child.kind == K.CXX_BASE_SPECIFIER:
                    check_type(cursor, "a base", child.type)
                elif child.kind not in heads + (K.TYPE_REF, K.TEMPLATE_REF, K.NAMESPACE_REF) \
                        and not child.kind.is_expression():
                    check_declaration(child, True)
        elif kind in (K.FUNCTION_DECL, K.FUNCTION_TEMPLATE, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR,
                      K.CONVERSION_FUNCTION):
            check_template_parameters(cursor)
            if kind not in (K.CONSTRUCTOR, K.DESTRUCTOR):
                check_type(cursor, "its result", cursor.result_type)
            for parameter in cursor.get_children():
                if parameter.kind == K.PARM_DECL:
                    check_type(cursor, f"its parameter {parameter.spelling}", parameter.type)
            check_spelling(cursor)
        elif kind in (K.VAR_DECL, K.FIELD_DECL) or (
                kind == K.UNEXPOSED_DECL and cursor.type.kind != cindex.TypeKind.INVALID):
            # A variable, or a specialisation of a variable template.
            check_type(cursor, "its type", cursor.type)
            check_spelling(cursor)
        elif kind == K.UNEXPOSED_DECL:
            check_variable_template(cursor)  # which libclang shows untyped
        else:
            fault(cursor, f"a declaration the check cannot read ({kind.name})")

    def check_outside(cursor):
        # At the top of the header: namespace ZelPy holding only Internals, and the library's
        # namespace holding only detail, in which the header declares classes (the conversions),
        # which no call finds through its arguments' namespaces, and namespaces of its own.
        kind, name = cursor.kind, cursor.spelling
        if kind == K.STATIC_ASSERT:
            return
        if kind == K.NAMESPACE and name in ("ZelPy", "pybind11"):
            inner = "Internals" if name == "ZelPy" else "detail"
            for child in cursor.get_children():
                if child.kind == K.NAMESPACE and child.spelling == inner and own(child):
                    if name == "ZelPy":
                        check_declaration(child, False)
                    else:
                        check_detail(child)
                elif own(child) and not child.kind.is_attribute():
                    fault(child, f"declared in namespace {name} outside {name}::{inner}")
            return
        fault(cursor, "declared outside ZelPy::Internals and the library's detail namespace")

    def check_detail(namespace):
        for child in namespace.get_children():
            if not own(child) or child.kind.is_attribute():
                continue
            inline = next((t.spelling for t in child.get_tokens()), "") == "inline"
            if child.kind == K.NAMESPACE and not inline:
                continue
            if child.kind not in (K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE,
                                  K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION):
                fault(child, "declared in pybind11::detail itself, where only classes go: an unqualified call "
                             "of another source may find it through its arguments' namespaces")

    collect(unit.cursor)
    for cursor in unit.cursor.get_children():
        if own(cursor):
            check_outside(cursor)
    return faults



@normal_pass_only
def test_internals_leave_the_header_only_as_opaque_types():
    found = [f"BindingInternals.h:{line}: {name}: {what}" for line, name, what in handed_out(parsed(HEADER), HEADER)]
    assert not found, "BindingInternals.h hands out the library's internals:\n" + "\n".join(found)


# One line each, planted in a copy of the header, inside ZelPy::Internals (what the other sources
# call) or after everything, by the name it is reported under.
PLANTED_IN_INTERNALS = {
    "Table": "inline auto Table() -> const auto& { return ::pybind11::detail::get_internals().registered_instances; }",
    "Record": "using Record = const py::detail::type_info*;",
    "KeysOf": "template <class M> using KeysOf = py::detail::KeysViewImpl<M>;",
    "View": "struct View : py::detail::keys_view {};",
    "Caster": "template <class T> struct Caster : py::detail::type_caster_base<T> {};",
    "Inner": "struct Holder { using Inner = py::detail::instance; };",
    "mShown": "class Shown { protected: py::detail::instance* mShown = nullptr; };",
    "Adopt": "void Adopt(py::detail::instance* object);",
    "Deduced": "template <class T> auto Deduced(T) { return py::detail::make_caster<T>(); }",
    "Default": "template <class T, class D = py::detail::instance> D* Default(T);",
    "kGetter": "inline const auto kGetter = [] { return &py::detail::get_internals(); };",
    "kShared": "inline py::detail::internals* const kShared = nullptr;",
    "kCaster": "template <class T> inline constexpr auto kCaster = py::detail::make_caster<T>{};",
    "pyd": "namespace pyd = pybind11::detail;",
    "values_view": "using py::detail::values_view;",
    "using_directive": "namespace Nested { using namespace pybind11::detail; }",
    "Outsider": "class Befriending { py::detail::instance* mObject = nullptr; friend struct Outsider; };",
}
PLANTED_AFTER = {
    "Table2": "namespace ZelPy { inline auto& Table2() { return ::pybind11::detail::get_internals(); } }",
    "get_internals": "namespace pybind11 { using detail::get_internals; }",
    "Shared": "namespace pybind11::detail { inline internals& Shared() { return get_internals(); } }",
}


@pytest.fixture(scope="module")
def planted_findings(tmp_path_factory):
    """What the check finds in a copy of the header with every line above planted, {line: {name:
    fault}}, and the line of each planted name."""
    lines = HEADER.read_text().splitlines()
    anchor = lines.index("namespace ZelPy::Internals") + 3
    assert lines[anchor - 1].strip() == "namespace py = pybind11;"
    lines[anchor:anchor] = [f"    {line}" for line in PLANTED_IN_INTERNALS.values()]
    lines += PLANTED_AFTER.values()
    where = dict(zip(PLANTED_IN_INTERNALS, range(anchor + 1, anchor + 1 + len(PLANTED_IN_INTERNALS))))
    where.update(zip(PLANTED_AFTER, range(len(lines) - len(PLANTED_AFTER) + 1, len(lines) + 1)))
    copy = tmp_path_factory.mktemp("planted") / HEADER.name
    copy.write_text("\n".join(lines) + "\n")
    found = {}
    for line, name, what in handed_out(parsed(copy), copy):
        found.setdefault(line, {})[name] = what
    return found, where


@normal_pass_only
@pytest.mark.parametrize("name", [*PLANTED_IN_INTERNALS, *PLANTED_AFTER])
def test_rule_3_finds_a_planted_line(planted_findings, name):
    found, where = planted_findings
    assert name in found.get(where[name], {}), f"line {where[name]}: {found.get(where[name])}"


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


def resolve(name, including):
    """The module's header a quoted include names, as the compiler finds it: beside the including
    file, then in src/."""
    for folder in (including.parent, SRC):
        if (folder / name).exists():
            return folder / name
    return None


def reads_the_header(path, seen=None):
    """Whether a source reads BindingInternals.h, itself or through the module's headers."""
    seen = set() if seen is None else seen
    seen.add(path)
    for name, system in included(path):
        found = resolve(name, path) if system is False else None
        if found == HEADER or (found is not None and found not in seen and reads_the_header(found, seen)):
            return True
    return False


def header_parts():
    """The module's headers that BindingInternals.h reads itself, after the library."""
    return {resolve(name, HEADER) for name, system in included(HEADER) if system is False} - {None}


def test_every_source_using_the_library_includes_the_internals_header_first():
    # Every source that reads the library (a header that names it) includes the header first:
    # nothing converts a type before its conversion is declared, whatever includes what, and no
    # build option has to supply it. The module's headers that the header itself reads are parts
    # of it; those of them that name converted types stop a build that reads them first (below).
    late = []
    for path in other_sources():
        if path in header_parts():
            continue
        uses = reads_the_header(path) if path.suffix == ".cpp" else bool(NAMES_LIBRARY.search(blank(path.read_text())))
        if uses and included(path)[:1] != [("BindingInternals.h", False)]:
            late.append(f"{path.name}: first includes {included(path)[:1]}")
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

# The folder that scripts/setup.sh builds for each virtual environment.
SETUP_BUILD_FOLDERS = {".venv": "build/release", ".venv-asan": "build/asan"}


def compile_commands():
    """The entries of compile_commands.json and the file they come from: that of the build folder of
    the running environment, which must export its commands; without one, the newest of the build
    folders under build/ that export the module's."""
    own = SETUP_BUILD_FOLDERS.get(pathlib.Path(sys.prefix).name)
    if own and (ROOT / own / "CMakeCache.txt").exists():
        folders = [ROOT / own]
    else:
        exported = sorted(ROOT.glob("build/*/compile_commands.json"), key=lambda p: p.stat().st_mtime, reverse=True)
        folders = [path.parent for path in exported]
    for folder in folders:
        path = folder / "compile_commands.json"
        assert path.exists(), f"{folder} holds no compile_commands.json: the build does not export its commands"
        entries = json.loads(path.read_text())
        if any(pathlib.Path(e["directory"], e["file"]).resolve().parent == SRC for e in entries):
            return path, entries
    pytest.skip("no build folder of this tree holds the module's commands (scripts/setup.sh builds one)")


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
    (["-include/s/H.h"], ["-include/s/H.h"]),
    (["--include=/s/H.h"], ["--include=/s/H.h"]),
    (["--include", "/s/H.h"], ["--include"]),
    (["-imacros", "/s/M.h"], ["-imacros"]),
    (["--imacros=/s/M.h"], ["--imacros=/s/M.h"]),
    (["-include-pch", "/s/H.pch"], ["-include-pch"]),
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
