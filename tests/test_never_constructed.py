"""Objects whose constructor never ran: made by `Cls.__new__(Cls)`, or by a Python subclass that
skips the __init__ of a bound base. They hold no value, so every use of one is refused with
TypeError (tests/test_wrong_self.py makes every call of every class on them), it stays refused
until a constructor runs on it, and it is freed without harm.

Each case runs in a process of its own after churning memory: a fault would read memory that holds
what earlier objects left there, and may crash."""
import pytest

from child_process import run_script

REFUSAL = "object was never constructed: its __init__ did not run"

# Leaves freed memory full of non-zero bytes, as a program that has run a while does, so that a
# value that is read without ever being constructed holds garbage rather than zeros.
PRELUDE = """
    import gc
    import pytest
    import ZelStreamsPyth as zel
    junk = [bytes([0xAB]) * size for size in (8, 16, 24, 32, 48, 64, 96, 128) for _ in range(2000)]
    del junk
    REFUSAL = {refusal!r}
"""

# (container class, a use of the object `o` of it, never constructed; `other`: a constructed one).
STRING_CONTAINER_USES = [
    ("VectorString", "o.append('x')"),
    ("VectorString", "o.extend(np.array(['x', 'y']))"),
    ("VectorString", "o.insert(0, 'x')"),
    ("VectorString", "o[0] = 'x'"),
    ("VectorString", "o[0]"),
    ("VectorString", "o.pop()"),
    ("VectorString", "len(o)"),
    ("VectorString", "list(o)"),
    ("VectorString", "'x' in o"),
    ("VectorString", "o == other"),
    ("VectorString", "other == o"),
    ("VectorString", "other.extend(o)"),
    ("VectorString", "zel.VectorString(o)"),
    ("MapUintString", "o[1] = 'a'"),
    ("MapUintString", "o[np.uint32(1)] = 'a'"),
    ("MapUintString", "o[1]"),
    ("MapUintString", "del o[1]"),
    ("MapUintString", "1 in o"),
    ("MapUintString", "len(o)"),
    ("MapUintString", "list(o)"),
    ("MapUintString", "list(o.items())"),
    ("MapUintString", "repr(o)"),
]


@pytest.mark.parametrize("subclass", [False, True], ids=["class", "Python subclass"])
@pytest.mark.parametrize("container, use", STRING_CONTAINER_USES)
def test_a_string_container_never_constructed_is_refused_and_freed(container, use, subclass):
    # Many such objects, each used and freed in turn; then the containers still work.
    run_script(PRELUDE.format(refusal=REFUSAL) + f"""
    import numpy as np
    cls = zel.{container}
    if {subclass}:
        cls = type("Mine", (cls,), {{}})
    other = zel.{container}()
    for _ in range(200):
        o = cls.__new__(cls)
        with pytest.raises(TypeError, match=REFUSAL):
            {use}
        del o
    gc.collect()
    kept = zel.{container}()
    if hasattr(kept, "append"):
        kept.extend(["a", "b"])
        assert list(kept) == ["a", "b"]
    else:
        kept[1], kept[2] = "a", "b"
        assert dict(kept.items()) == {{1: "a", 2: "b"}}
    print("ok")
    """, timeout=60)


def test_a_python_subclass_that_skips_the_base_init_stays_refused():
    run_script(PRELUDE.format(refusal=REFUSAL) + """
    class Mine(zel.Point2D):
        def __init__(self):
            pass

    # Called as a class, the binding library itself refuses it.
    with pytest.raises(TypeError, match=r"Point2D.__init__\\(\\) must be called"):
        Mine()
    # Made and initialised by hand, it holds no point until the base's constructor runs.
    o = Mine.__new__(Mine)
    o.__init__()
    for use in (lambda: o.x, lambda: setattr(o, "x", 1), lambda: zel.Point2D(o),
                lambda: zel.MapUintPoint().__setitem__(1, o)):
        with pytest.raises(TypeError, match=REFUSAL):
            use()
    zel.Point2D.__init__(o)
    o.x = 7
    assert (o.x, o.y) == (7, 0)
    del o
    gc.collect()
    print("ok")
    """, timeout=60)


def test_an_object_of_two_bound_classes_is_refused_for_the_one_never_constructed():
    run_script(PRELUDE.format(refusal=REFUSAL) + """
    class Both(zel.Point2D, zel.HistogramROI):
        def __init__(self):
            zel.Point2D.__init__(self)

    with pytest.raises(TypeError, match=r"HistogramROI.__init__\\(\\) must be called"):
        Both()
    o = Both.__new__(Both)
    with pytest.raises(TypeError, match="Point2D " + REFUSAL):
        o.x
    with pytest.raises(TypeError, match="HistogramROI " + REFUSAL):
        o.ROI
    zel.Point2D.__init__(o)
    assert o.x == 0
    with pytest.raises(TypeError, match="HistogramROI " + REFUSAL):
        o.ROI
    with pytest.raises(TypeError, match="HistogramROI " + REFUSAL):
        zel.VectorHistogramROI().append(o)
    zel.HistogramROI.__init__(o)
    o.x = 3
    assert (o.x, type(o.ROI)) == (3, zel.ROIParams)
    del o
    gc.collect()
    print("ok")
    """, timeout=60)
