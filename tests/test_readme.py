"""The README's Python stays true: its examples run and print what it shows, the arrays it says
each pixel format gives are those NumPy makes, and the scripting calls, operations and value keys
it names are those of the simulated device."""
import ast
import re
from pathlib import Path

import numpy as np
import pytest
from PIL import Image

import ZelSimControl as sim
import ZelStreamsPyth as zel
from child_process import run_script
from stream_kinds import poll

README = Path(__file__).resolve().parent.parent / "README.md"


def section(heading):
    """The README's text under `heading` (a line such as "## Use from Python"), up to the next
    heading of the same or a higher level."""
    level = heading.split(" ")[0]
    text = README.read_text()
    match = re.search(rf"^{re.escape(heading)}\n(.*?)(?=^#{{1,{len(level)}}} |\Z)", text, re.S | re.M)
    assert match, f"README has no section {heading!r}"
    return match.group(1)


def example(heading):
    """The first Python block of a section and the text block after it (what the example prints)."""
    match = re.search(r"^```python\n(.*?)^```\n.*?^```text\n(.*?)^```$", section(heading), re.S | re.M)
    assert match, f"no example with its output under {heading!r}"
    return match.group(1), match.group(2)


@pytest.mark.parametrize("heading", ["## Use from Python", "## The simulated device"])
def test_example_prints_what_the_readme_shows(heading, tmp_path):
    code, shown = example(heading)
    # A log of its own, so that the records the example counts are only its own.
    prelude = f"import ZelSimControl\nZelSimControl.set_log_path({str(tmp_path / 'zel.log')!r})\n"
    done = run_script(prelude + code + 'print("ok")\n', timeout=120)
    assert done.stdout.splitlines()[:-1] == shown.splitlines()


def calls_list():
    """The bullet list of ZelSimControl's calls, its lines joined by single spaces."""
    text = section("## The simulated device")
    start = text.index("The calls:")
    return " ".join(text[start:text.index("\n\n", text.index("\n- ", start))].split())


def documented_calls():
    """(name, parameters) of each call the list shows: parameters as [(name, default or None)]
    where it shows a signature, None where it shows a call with its arguments."""
    found = []
    for name, shown in re.findall(r"`(\w+)\(([^)`]*)\)`", calls_list()):
        parts = [part.strip() for part in shown.split(",") if part.strip()]
        if all(re.fullmatch(r"\w+(=.+)?", part) for part in parts):
            found.append((name, [tuple(part.split("=", 1)) if "=" in part else (part, None) for part in parts]))
        else:
            found.append((name, None))
    return found


def test_calls_exist_with_the_parameters_and_defaults_shown():
    calls = documented_calls()
    assert {"fail", "empty", "set_value", "journal", "live", "raise_event", "log_records"} <= {
        name for name, _ in calls}
    for name, params in calls:
        assert hasattr(sim, name), name
        if params is None:
            continue
        # The binding's own signature line: name(p: type = default, ...) -> result
        line = getattr(sim, name).__doc__.splitlines()[0]
        actual = {}
        for part in re.match(rf"{name}\((.*)\) ->", line).group(1).split(", "):
            if part:
                head, _, default = part.partition(" = ")
                actual[head.split(":")[0]] = default or None
        for param, default in params:
            assert param in actual, f"{name}: no parameter {param!r} ({line})"
            if default is not None:
                assert actual[param] is not None, f"{name}: {param!r} has no default ({line})"
                assert ast.literal_eval(default) == ast.literal_eval(actual[param]), (name, param)


def stream_classes():
    """The stream classes the list names (`<S>`)."""
    calls = calls_list()
    listed = calls[calls.index("for the streams"):]
    return re.findall(r"`(\w+)`", listed[:listed.index("followed by")])


def test_operations_named_are_scriptable():
    calls = calls_list()
    streams = stream_classes()
    assert "CDepthStream" in streams and "CCnnAppStream" in streams
    operations = re.findall(r"`(CZelSensorExt::\w+)`", calls) + [f"{stream}::Start" for stream in streams]
    for op in operations:
        sim.fail(op, 0x05000001, "", 0)  # scripts nothing; an operation the device lacks raises
        sim.empty(op, 0)


def documented_keys():
    """Every value key the README's value tables and lines name, with a `<...>` part replaced by
    each name given beside it and a range "`k0` to `k63`" by each key in it."""
    text = section("### Values")
    streams = stream_classes()
    keys = set()
    for line in text.splitlines():
        if line.startswith("| ") and not line.startswith(("| Key ", "| Kind ")):
            cells = line.split(" | ")
            # The kinds' table names its keys in its second column, the others in their first.
            column = cells[1] if line.rstrip().endswith((".cpp` |", ".h` |")) else cells[0]
            names = [word for word in re.findall(r"`([^`]+)`", line) if re.fullmatch(r"[A-Za-z]\w*", word)]
            for key in re.findall(r"`([^`]+)`", column):
                keys.update({re.sub(r"<\w+>", name, key) for name in names} if "<" in key else {key})
            for stem, first, last in re.findall(r"`([\w.]+?)(\d+)` to `\1(\d+)`", column):
                keys.update(f"{stem}{r}" for r in range(int(first), int(last) + 1))
        else:
            for key in re.findall(r"`(<S>::[^`]+)`", line):
                keys.update(key.replace("<S>", stream) for stream in streams)
    return keys


def test_value_keys_named_are_read_by_the_device():
    keys = documented_keys()
    for expected in ("stream.fps", "stream.flood", "frame.width", "frame.Timestamp", "histogram.region63",
                     "CZelSensorExt::Connect.delay_ms", "CImuStream::State.state", "calibration.gyroscope.bias"):
        assert expected in keys, expected
    assert not [key for key in keys if "<" in key]
    for key in sorted(keys):
        sim.set_value(key, 1)  # a key the device does not read raises ValueError naming it
        sim.clear_value(key)


def pixel_table():
    """The rows of the pixel formats' table: (format names, bytes per pixel, array shape after
    (H, W), NumPy element type name)."""
    rows = []
    for line in section("## Use from Python").splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) == 3 and cells[1].isdigit():
            shape, dtype = re.fullmatch(r"\(H, W((?:, \d+)?)\) (\w+)", cells[2]).groups()
            channels = (int(shape[2:]),) if shape else ()
            rows.append((cells[0].split(", "), int(cells[1]), channels, dtype))
    return rows


def test_pixel_formats_table_is_what_numpy_makes_of_each_format():
    rows = pixel_table()
    named = [name for names, *_ in rows for name in names]
    pixel_formats = set(zel.EImageFormat.EImageFormat.__members__) - {"UndefinedFormat", "DefaultFormat", "Empty"}
    assert sorted(named) == sorted(pixel_formats), "every pixel format in the table, once"
    for names, size, channels, dtype in rows:
        for name in names:
            frame = poll("DepthS", "frame.", format=int(getattr(zel.EImageFormat, name)), width=5, height=3)
            assert frame.BytesPerPixel == size, name
            array, again, view = np.asarray(frame), np.asarray(frame), memoryview(frame)
            assert (array.shape, array.dtype.name) == ((3, 5) + channels, dtype), name
            assert (view.ndim, view.shape, view.itemsize) == (2, (3, 5), size), name
            array[2, 4] = 0xA5  # a view: the write reaches the frame
            assert np.all(again[2, 4] == 0xA5), name
            view.release()


@pytest.mark.parametrize("name", ["BGR", "RGB", "BGRA", "RGBA"])
def test_pixels_of_several_bytes_read_through_numpy_or_as_bytes(name):
    """What the README says of the `3B` and `4B` item formats: Python's memoryview gives none of
    their elements; NumPy's array and the view cast to bytes read them."""
    frame = poll("DepthS", "frame.", format=int(getattr(zel.EImageFormat, name)), width=5, height=3)
    view = memoryview(frame)
    for read in (lambda: view[2, 4], view.tolist):
        with pytest.raises(NotImplementedError):
            read()
    array = np.asarray(frame)
    assert array.shape == (3, 5, len(name)) and array[2, 4].tolist() == list(bytes(view)[-len(name):])
    assert view.cast("B").tolist() == array.reshape(-1).tolist()
    view.release()


# Pillow's reading of a frame whose pixels hold blue first, as the README writes it.
PILLOW_READ = re.compile(r'`(Image\.frombuffer\("(RGBA?)", \(frame\.Width, frame\.Height\), frame, "raw", "(BGRA?)", '
                         r'0, 1\))`')


@pytest.mark.parametrize("name", ["BGR", "BGRA"])
def test_pillow_reads_a_frame_of_blue_first_pixels_as_the_readme_shows(name):
    shown = {raw: (expression, mode) for expression, mode, raw in PILLOW_READ.findall(section("## Use from Python"))}
    assert name in shown, f"README shows no Pillow read of a {name} frame"
    expression, mode = shown[name]
    frame = poll("ImageS", "frame.", format=int(getattr(zel.EImageFormat, name)), width=5, height=3)
    pixels = np.asarray(frame)
    # Every channel of its own value, none of them equal to another of the same pixel.
    pixels[...] = np.arange(pixels.size, dtype=np.uint8).reshape(pixels.shape)
    image = eval(expression, {"Image": Image, "frame": frame})
    assert (image.mode, image.size) == (mode, (5, 3))
    red_first = [2, 1, 0, 3][:len(name)]
    assert np.array_equal(np.asarray(image), pixels[..., red_first])
    # A copy: the frame's pixels changed afterwards do not reach the image.
    pixels[...] = 0
    assert np.asarray(image).any()
