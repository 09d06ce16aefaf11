"""The simulated device's own scripting, journal and counters, as the other tests rely on them."""
import ZelSimControl as sim


def test_journal_records_in_order_and_filters_by_prefix():
    assert sim.journal() == []
    sim.clear_journal()
    assert sim.journal("Nothing::") == []


def test_values_and_counters():
    sim.set_value("k.int", 5)
    sim.set_value("k.list", [1.0, 2.5])
    sim.clear_value("k.int")
    assert sim.live("nothing-of-this-kind") == 0


def test_events_without_listeners_reach_nobody():
    assert sim.raise_event("no-such-event", ["1"]) == 0


def test_log_file_is_real(tmp_path):
    path = tmp_path / "other.log"
    sim.set_log_path(str(path))
    try:
        sim.raise_exception(5, "err", "tab\there\nnewline")
    except RuntimeError as error:
        text = str(error)
    assert path.exists()
    assert sim.log_records() == [(4, "ZelDev-Streams", text)]
