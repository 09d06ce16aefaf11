"""The checks that a stream kind's own guarded operations share: refused without an SDK stream,
passed on to the SDK stream unchanged, and the SDK's refusal raised."""
import pytest

import ZelSimControl as sim
import ZelStreamsPyth as zel
from conftest import expect_error, expect_not_initialised
from stream_kinds import KINDS, create, factory_op, sdk_class, sensor

REFUSED = 0x05000124
REFUSAL_TEXT = "refused by the stream"


# The names under which each test module holds the three tests.
TEST_NAMES = ("test_own_operations_refuse_a_stream_without_sdk_stream", "test_own_operations_reach_the_sdk_stream",
              "test_own_operations_raise_the_sdk_refusal")


def own_operation_tests(kind, cases, error="err"):
    """The three tests over `cases`, rows of (id, call on a stream, the stand-in's operation, its
    journal arguments), for the stream class named `kind`; `error` is the name of the error that
    an SDK refusal raises. An operation whose stand-in name begins with "Get" gives a value,
    every other one gives None. The result maps the tests' names to them: a test module adds
    them with `globals().update(...)`."""
    stream_class, sdk = getattr(zel, kind), sdk_class(kind) + "::"
    text, source = KINDS[kind].text, KINDS[kind].source
    ids = [case[0] for case in cases]

    def make():
        return create(sensor(), kind)

    def ops():
        return [op for op, _ in sim.journal(sdk)]

    @pytest.mark.parametrize("call", [case[1] for case in cases], ids=ids)
    def refuse_a_stream_without_sdk_stream(call):
        parts = expect_not_initialised(lambda: call(stream_class()), text)
        assert parts["file"] == source
        assert not sim.journal()  # nothing reached the device
        # A factory that gets no stream from the SDK gives the same object.
        sim.empty(factory_op(kind))
        parts = expect_not_initialised(lambda: call(make()), text)
        assert parts["file"] == source
        assert not sim.journal(sdk)

    @pytest.mark.parametrize("call, op, args", [case[1:] for case in cases], ids=ids)
    def reach_the_sdk_stream(call, op, args):
        stream = make()
        result = call(stream)
        if not op.startswith("Get"):
            assert result is None
        assert sim.journal(sdk) == [(sdk + op, args)]

    @pytest.mark.parametrize("call, op", [case[1:3] for case in cases], ids=ids)
    def raise_the_sdk_refusal(call, op):
        stream = make()
        sim.fail(sdk + op, REFUSED, REFUSAL_TEXT)
        parts = expect_error(lambda: call(stream), error, REFUSED, REFUSAL_TEXT)
        assert parts["file"] == source
        assert ops() == [sdk + op]
        call(stream)  # the refusal was scripted for one call: the next one asks again
        assert ops() == [sdk + op] * 2

    return dict(zip(TEST_NAMES, (refuse_a_stream_without_sdk_stream, reach_the_sdk_stream, raise_the_sdk_refusal)))
