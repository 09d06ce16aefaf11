"""The CNN kind: the stream's own operations ("StopNetwork", "WriteData"), which return their outcome
as a "ZelError" instead of raising, and the "CnnF" frame with its "CnnFrameHdr" header. The shared
operations, polling and callbacks are covered with the other kinds (test_streams.py,
test_callbacks.py)."""
import functools
import gc

import numpy as np
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import NOT_INITIALISED, checksum, expect_invalid_frame
from stream_kinds import check_cnn_content, poll, sensor

OP = "CCnnStream::"
MISMATCH = 0x05000018
REFUSED = 0x05000FA8
ENGINE = zel.CnnLoadParams.ENetworkEngineType

# Python container class -> (element bits, numpy element type).
CONTAINERS = {
    "Vector3Dim32bit": (32, np.uint32),
    "Vector3Dim16bit": (16, np.uint16),
    "Vector3Dim8bit>": (8, np.uint8),
}
CONTAINER_NAMES = list(CONTAINERS)


def container(name, values):
    """A registered 3-D container of `name` holding `values` (an array or a nested list)."""
    return getattr(zel, name)(values)


def ramp(name, shape):
    """Values 0, 1, 2... in row-major order, wrapping at the element type's range."""
    _, dtype = CONTAINERS[name]
    count = int(np.prod(shape))
    return (np.arange(count, dtype=np.uint64) % (1 << CONTAINERS[name][0])).astype(dtype).reshape(shape)


def shown(values):
    return ",".join(str(int(v)) for v in np.asarray(values).ravel()[:8])


def descriptor():
    d = zel.CnnImageDescriptor()
    d.Width, d.Height, d.X, d.Y, d.Stride = 640, 480, 3, 4, 1280
    d.BufferHeight, d.BitsPerPixel, d.RealBitsMask, d.NumInterleaveImages = 481, 16, 0xFFF, 2
    d.Format = zel.EImageFormatFw.RGB888
    d.InterleaveMode = zel.EInterliveModeFw.FrameByFrame
    return d


DESCRIPTOR_TEXT = "640,480,2,3,4,1280,481,16,4095,2,2"


def stream():
    return sensor().CreateCnnStream()


def write(target, name="Vector3Dim16bit", shape=(2, 3, 4), *extra):
    return target.WriteData("net", descriptor(), container(name, ramp(name, shape)), list(shape), *extra)


def outcome(error):
    return int(error.code), error.description


# --- the stream's own operations --------------------------------------------------------------------

OWN_CALLS = [
    ("StopNetwork", lambda s: s.StopNetwork(), "StopNetwork"),
    ("WriteData32", lambda s: write(s, "Vector3Dim32bit"), "WriteData"),
    ("WriteData16", lambda s: write(s, "Vector3Dim16bit", (2, 3, 4), 9), "WriteData"),
    ("WriteData8", lambda s: write(s, "Vector3Dim8bit>"), "WriteData"),
]
OWN_IDS = [case[0] for case in OWN_CALLS]


@pytest.mark.parametrize("call", [case[1] for case in OWN_CALLS], ids=OWN_IDS)
def test_own_operations_without_sdk_stream_return_the_not_initialised_value(call, capfd):
    sim.empty("CZelSensorExt::CreateCnnStream")
    for target in (zel.CnnS(), stream()):
        error = call(target)
        assert type(error) is zel.ZelError
        assert outcome(error) == (NOT_INITIALISED, "Stream didn't initilized")
    assert not sim.journal(OP)
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize("call, op", [case[1:] for case in OWN_CALLS], ids=OWN_IDS)
@pytest.mark.parametrize(
    "code, text, expected",
    [
        (0, "", (0, "Success")),
        (0, "done with a remark", (0, "done with a remark")),
        (REFUSED, "the network will not stop", (REFUSED, "the network will not stop")),
        (NOT_INITIALISED, "", (NOT_INITIALISED, "Service should be initialized for requested operation")),
    ],
    ids=["success", "success-with-text", "refused", "library-text"],
)
def test_own_operations_return_the_sdk_result_and_never_raise(call, op, code, text, expected):
    target = stream()
    if code or text:
        sim.fail(OP + op, code, text)
    assert outcome(call(target)) == expected
    assert [entry[0] for entry in sim.journal(OP)] == [OP + op]
    assert outcome(call(target)) == (0, "Success")


@pytest.mark.parametrize("name", CONTAINER_NAMES)
@pytest.mark.parametrize("extra, passed", [((), "0"), ((-7,), "-7"), ((2**31 - 1,), str(2**31 - 1))],
                         ids=["four-arguments", "negative-extra", "largest-extra"])
def test_write_data_hands_the_sdk_every_value_in_row_major_order(name, extra, passed):
    bits, dtype = CONTAINERS[name]
    values = np.arange(24, dtype=np.uint64).reshape(2, 3, 4) * 7 + 1
    values[1, 2, 3] = (1 << bits) - 1  # the largest value survives the copy
    values = values.astype(dtype)
    error = stream().WriteData("net", descriptor(), container(name, values), [2, 3, 4], *extra)
    assert outcome(error) == (0, "Success")
    assert sim.journal(OP) == [
        (OP + "WriteData", ["net", DESCRIPTOR_TEXT, str(bits), "24", str(checksum(values)), passed, shown(values)])]


@pytest.mark.parametrize("name", CONTAINER_NAMES)
def test_write_data_of_a_large_block_reaches_the_sdk_exactly(name):
    values = np.random.default_rng(5).integers(0, 1 << CONTAINERS[name][0], (16, 120, 160), dtype=np.uint64)
    values = values.astype(CONTAINERS[name][1])
    assert outcome(write_values(name, values)) == (0, "Success")
    _, args = sim.journal(OP + "WriteData")[0]
    assert args[3:5] == [str(values.size), str(checksum(values))]


def write_values(name, values, shape=None):
    shape = list(values.shape) if shape is None else shape
    return stream().WriteData("", zel.CnnImageDescriptor(), container(name, values), shape)


@pytest.mark.parametrize("shape, data", [((0, 3, 4), []), ((2, 0, 4), [[], []]), ((2, 3, 0), [[[]] * 3] * 2),
                                         ((0, 4294967295, 4294967295), [[[]]])],
                         ids=["no-elements", "no-rows", "no-values", "zero-before-large"])
def test_write_data_with_a_zero_in_the_shape_passes_no_values(shape, data):
    assert outcome(stream().WriteData("x", zel.CnnImageDescriptor(), container("Vector3Dim32bit", data),
                                      list(shape))) == (0, "Success")
    _, args = sim.journal(OP + "WriteData")[0]
    assert args[3:5] == ["0", "0"]


# Any nesting whose number of values is the product of the shape is the SDK's input: its values
# in row-major order (every value of the first element's first row, then of its next row...).
ONES = np.ones((2, 3, 4), dtype=np.uint8)
SAME_TOTAL = [
    ((4, 3, 2), np.arange(24).reshape(2, 3, 4)),
    ((2, 3, 4), np.arange(24).reshape(1, 1, 24)),
    ((1, 1, 24), np.arange(24).reshape(6, 2, 2)[:, :, ::-1]),
    ((3, 1, 2), [[[1, 2, 3], []], [], [[4]], [[5, 6], [], []]]),
    ((1, 1, 5), [[[7], [8, 9, 10]], [[11]]]),
]


@pytest.mark.parametrize("shape, data", SAME_TOTAL, ids=["other-shape", "flat", "strided-rows", "ragged",
                                                          "ragged-elements"])
@pytest.mark.parametrize("name", CONTAINER_NAMES)
def test_write_data_takes_any_nesting_of_as_many_values_as_the_shape_describes(name, shape, data):
    values = [value for element in data for row in element for value in row]
    assert outcome(stream().WriteData("net", descriptor(), container(name, data), list(shape), 3)) == (0, "Success")
    bits = str(CONTAINERS[name][0])
    assert sim.journal(OP) == [
        (OP + "WriteData",
         ["net", DESCRIPTOR_TEXT, bits, str(len(values)), str(checksum(values)), "3", shown(values)])]


# More or fewer values than the shape describes would have the SDK read values that are not there
# (or leave values out): refused with an error value before anything is allocated or sent.
@pytest.mark.parametrize(
    "shape, data",
    [
        ((2, 3, 5), ONES),
        ((3, 3, 4), ONES),
        ((2, 4, 4), ONES),
        ((2, 3, 3), ONES),
        ((1, 1, 1), ONES),
        ((0, 0, 0), ONES),
        ((2147483647, 1, 1), np.ones((1, 1, 1), dtype=np.uint8)),
        ((2, 2, 2), [[[1, 2], [3, 4]], [[5, 6], [7]]]),
        ((2, 2, 2), [[[1, 2], [3, 4]], [[5, 6]]]),
        ((1, 2, 3), [[[1, 2, 3, 4], [5, 6, 7]]]),
    ],
    ids=["values-short", "elements-short", "rows-short", "values-over", "far-smaller", "zero-for-data",
         "largest-block", "ragged-row-short", "ragged-element-short", "ragged-over"],
)
@pytest.mark.parametrize("name", CONTAINER_NAMES)
def test_write_data_refuses_a_shape_of_another_number_of_values(name, shape, data, capfd):
    error = stream().WriteData("net", descriptor(), container(name, data), list(shape), 3)
    assert int(error.code) == MISMATCH
    assert error.description == f"WriteData: the shape {tuple(shape)} does not describe the data"
    assert not sim.journal(OP)
    assert capfd.readouterr().out == ""


# A block of 2^31 values or more is never allocated: the call fails as that allocation would,
# whatever the data, and the SDK is not called. Products past 32 or 64 bits do not wrap.
@pytest.mark.parametrize(
    "shape",
    [(2147483648, 1, 1), (1, 46341, 46341), (65536, 65536, 1), (4194304, 4194304, 1048576),
     (4294967295, 4294967295, 4294967295)],
    ids=["first-too-large", "just-over", "wraps-32-bits-to-zero", "wraps-64-bits-to-zero", "largest"],
)
@pytest.mark.parametrize("name", CONTAINER_NAMES)
def test_write_data_of_a_shape_too_large_to_allocate_is_a_memory_error(name, shape, capfd):
    with pytest.raises(MemoryError, match=rf"^WriteData: the shape \({', '.join(map(str, shape))}\) describes 2\^31"):
        stream().WriteData("net", descriptor(), container(name, [[[1]]]), list(shape))
    assert not sim.journal(OP)
    assert capfd.readouterr().out == ""


@pytest.mark.parametrize(
    "args",
    [
        ("net", descriptor(), [[[1]]], [1, 1, 1]),
        ("net", descriptor(), container("Vector3Dim8bit>", [[[1]]]), [1, 1]),
        ("net", descriptor(), container("Vector3Dim8bit>", [[[1]]]), [1, 1, 1, 1]),
        ("net", descriptor(), container("Vector3Dim8bit>", [[[1]]]), [1, -1, 1]),
        ("net", descriptor(), container("Vector3Dim8bit>", [[[1]]]), [1, 1, 1], 2**31),
        ("net", descriptor(), zel.VectorUint([1]), [1, 1, 1]),
        ("net", None, container("Vector3Dim8bit>", [[[1]]]), [1, 1, 1]),
    ],
    ids=["plain-list", "short-shape", "long-shape", "negative-shape", "extra-too-large", "flat-container",
         "no-descriptor"],
)
def test_write_data_arguments_that_do_not_convert_are_type_errors(args):
    with pytest.raises(TypeError):
        stream().WriteData(*args)
    assert not sim.journal(OP)


def test_write_data_copies_the_callers_data_and_descriptor_as_they_are_at_the_call():
    target, values = stream(), container("Vector3Dim16bit", [[[1, 2]]])
    d = descriptor()
    target.WriteData("a", d, values, [1, 1, 2])
    values[0] = [[3, 4]]
    d.Width = 1
    target.WriteData("b", d, values, (1, 1, 2))
    first, second = (args for _, args in sim.journal(OP + "WriteData"))
    assert (first[0], first[1], first[6]) == ("a", DESCRIPTOR_TEXT, "1,2")
    assert (second[0], second[1].split(",")[0], second[6]) == ("b", "1", "3,4")
    assert list(values[0]) == [[3, 4]]


# --- the frame and its header -----------------------------------------------------------------------

# One frame polled from a fresh CNN stream, after setting the stand-in's values.
grab = functools.partial(poll, "CnnS")


def fields(tail):
    return (tail.ElementSize, tail.ElementCount, tail.Width, tail.Height, tail.Inputs)


def test_frame_header_carries_the_sdk_header():
    frame = grab()
    check_cnn_content(frame, 0, 0)
    n, header = frame.FrameIndex, frame.FrameHeader
    assert type(header) is zel.CnnFrameHdr
    assert (header.TotalResultSize, header.NumOfTails, header.NetworkId, header.FrameId) == (
        10 + n + 2 * (20 + n), 2, 7, n)
    tails = header.TailHeader
    assert len(tails) == 30 and all(type(tail) is zel.CnnTailHdr for tail in tails)
    assert [fields(tail) for tail in tails[:2]] == [(1, 10 + n, 4, 2, 1), (2, 20 + n, 5, 3, 2)]
    synopsys = tails[1].CnnFields.SynopsysFields
    assert (synopsys.Scale, synopsys.AllocCount, synopsys.ValidCount, synopsys.BboxScale,
            synopsys.ConfidenceScale) == (1.5, 101, n + 1, 8, 16)
    assert all(fields(tail) == (0,) * 5 for tail in tails[2:])
    assert header.OffsetToBlob == [0, 10 + n] + [0] * 28
    assert frame.EngineType == ENGINE.Synopsys


@pytest.mark.parametrize("tails", [0, 30])
def test_frame_header_tables_always_hold_thirty_entries(tails):
    header = grab(**{"cnn.tails": tails, "cnn.engine": 0}).FrameHeader
    assert header.NumOfTails == tails
    assert len(header.TailHeader) == len(header.OffsetToBlob) == 30
    assert [tail.Inputs for tail in header.TailHeader] == ([k + 1 for k in range(30)] if tails else [0] * 30)
    if tails:
        assert header.TailHeader[29].CnnFields.CevaFields.FracBits == header.FrameId + 29


def test_frame_of_another_engine_and_network():
    frame = grab(**{"cnn.engine": 0, "cnn.network": -3})
    assert frame.EngineType == ENGINE.Ceva
    assert frame.FrameHeader.NetworkId == -3
    assert frame.FrameHeader.TailHeader[0].CnnFields.CevaFields.FracBits == frame.FrameIndex


def test_frame_without_sdk_frame_reports_on_standard_output_and_gives_zeros(capfd):
    sim.empty(OP + "GetFrame")
    frame = grab()
    assert type(frame) is zel.CnnF
    capfd.readouterr()
    header = frame.FrameHeader
    assert capfd.readouterr().out == " Empty CnnFrame \n"
    assert (header.TotalResultSize, header.NumOfTails, header.NetworkId, header.FrameId) == (0, 0, 0, 0)
    assert all(fields(tail) == (0,) * 5 and tail.CnnFields.SynopsysFields.Scale == 0 for tail in header.TailHeader)
    assert header.OffsetToBlob == [0] * 30
    assert frame.EngineType == ENGINE.Ceva
    assert capfd.readouterr().out == " Empty CnnFrame \n"
    # The inherited metadata still raises.
    expect_invalid_frame(lambda: frame.FrameIndex, "Frame hasn't initilized")


def test_header_lists_belong_to_their_read():
    first, second = grab().FrameHeader, grab(**{"cnn.tails": 30, "cnn.engine": 0}).FrameHeader
    tails, offsets = first.TailHeader, first.OffsetToBlob
    before = [fields(tail) for tail in tails]
    assert len(second.TailHeader) == len(second.OffsetToBlob) == 30
    assert [fields(tail) for tail in tails] == before and offsets == first.OffsetToBlob
    # Changing what a read gave changes neither the header nor a later read.
    tails[0].Width = 99
    tails[0].CnnFields.CevaFields.FracBits = 5
    offsets[1] = 12345
    assert first.TailHeader[0].Width == 4 and first.OffsetToBlob[1] != 12345
    assert first.TailHeader[0].CnnFields.SynopsysFields.Scale == 0.5


def test_header_is_a_snapshot_that_outlives_its_frame():
    frame = grab()
    header, n = frame.FrameHeader, frame.FrameIndex
    del frame
    gc.collect()
    assert sim.live("frame") == 0
    assert header.FrameId == n and header.TailHeader[1].ElementCount == 20 + n


@pytest.mark.parametrize("cls", [zel.CnnF, zel.CnnFrameHdr])
def test_no_python_value_makes_a_frame_or_a_header(cls):
    with pytest.raises(TypeError):
        cls()
