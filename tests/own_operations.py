"""The checks that a stream kind's own guarded operations share: refused without an SDK stream,
passed on to the SDK stream unchanged, and the SDK's refusal raised."""
import pytest

import ZelSimControl as sim
from conftest import expect_error, expect_not_initialised

REFUSED = 0x05000124


def own_operation_tests(stream_class, make, factory_op, sdk, text, source, cases):
    """The three tests over `cases`, rows of (id, call on a stream, the stand-in's operation, its
    journal arguments); `make` gives a stream from a sensor, `factory_op` is the sensor operation
    behind it, `sdk` the stand-in's stream class, `text` the kind's not-initialised text and `source`
    the file its exceptions name. Assign the result to three test_ names of the test module."""
    ids = [case[0] for case in cases]

    @pytest.mark.parametrize("call", [case[1] for case in cases], ids=ids)
    def refuse_a_stream_without_sdk_stream(call):
        sim.empty(factory_op)
        for stream in (stream_class(), make()):
            parts = expect_not_initialised(lambda: call(stream), text)
            assert parts["file"].endswith(source)
        assert not sim.journal(sdk + "::")

    @pytest.mark.parametrize("call, op, args", [case[1:] for case in cases], ids=ids)
    def reach_the_sdk_stream(call, op, args):
        stream = make()
        assert call(stream) is None
        assert sim.journal(sdk + "::") == [(sdk + "::" + op, args)]

    @pytest.mark.parametrize("call, op", [case[1:3] for case in cases], ids=ids)
    def raise_the_sdk_refusal(call, op):
        stream = make()
        sim.fail(sdk + "::" + op, REFUSED, "refused by the stream")
        parts = expect_error(lambda: call(stream), "err", REFUSED, "refused by the stream")
        assert parts["file"].endswith(source)

    return refuse_a_stream_without_sdk_stream, reach_the_sdk_stream, raise_the_sdk_refusal


def members_from(cls, first):
    """The class's own public members in registration order, from `first` on."""
    members = [name for name in cls.__dict__ if not name.startswith("_")]
    return members[members.index(first):]
