"""What the tests of "Register" calls racing on one callable holder run in their child processes:
the process's standard output read line by line as it is written, callables that record their
calls or hold their delivery, two threads' Register calls started together or one after the
other, and what a stream's device and its class's holder do after them.

Every wait here waits for a condition with a generous deadline; what the tests conclude comes from
the order in which the stand-in does things, never from how long something took."""
import atexit
import faulthandler
import itertools
import os
import sys
import threading
import time

import ZelSimControl as sim
import ZelStreamsPyth as zel
from stream_kinds import KINDS

WAIT = 60.0  # seconds; generous for a loaded machine and the sanitizer run
# The stand-in's count of the Register calls that wait for a call of the callback they replaced.
WAITING = "waiting register"
CHANNEL, PROBE_CHANNEL = "1", "2"


def wait_until(condition, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, f"never: {what}"
        time.sleep(0.0002)


class Output:
    """The process's standard output, where the static callbacks write their lines, read into lines
    by a thread of its own while the process runs. A mark written into it tells which lines were
    written before a moment and which after."""

    def __init__(self):
        self._saved = os.dup(1)
        read, write = os.pipe()
        os.dup2(write, 1)
        os.close(write)
        self._read = read
        self._lines = []
        self._marks = {}
        self._changed = threading.Condition()
        self._numbers = itertools.count()
        threading.Thread(target=self._pump, daemon=True).start()
        atexit.register(self.close)

    def _pump(self):
        pending = b""
        while chunk := os.read(self._read, 1 << 16):
            *lines, pending = (pending + chunk).split(b"\n")
            with self._changed:
                for line in lines:
                    text = line.decode(errors="backslashreplace")
                    if text.startswith("@mark "):
                        self._marks[text] = len(self._lines)
                    else:
                        self._lines.append(text)
                self._changed.notify_all()

    def mark(self):
        """Writes a mark after everything written so far; returns the number of lines before it."""
        text = f"@mark {next(self._numbers)}"
        os.write(1, (text + "\n").encode())
        with self._changed:
            assert self._changed.wait_for(lambda: text in self._marks, WAIT), "standard output is not read"
            return self._marks[text]

    def between(self, first, last):
        """The lines written between two marks (as mark() returned them)."""
        with self._changed:
            return self._lines[first:last]

    def close(self):
        """Standard output goes where it went before; what is written from now on is not read."""
        os.dup2(self._saved, 1)


def stream(sensor, kind, channel):
    """A stream of the class `kind` from the sensor's factory, on `channel` (the CNN stream's name)."""
    factory = getattr(sensor, KINDS[kind].factory)
    made = factory(channel) if kind == "CnnS" else factory(int(channel))
    made.SetFrameTimeout(int(WAIT * 1000))
    return made


def empty_line(kind):
    """The line the static callback of the class writes when the holder holds no callable."""
    return KINDS[kind].callback + "empty callback"


def accepted(result):
    """What Register returned when the SDK accepted it: nothing, or the CNN stream's success value."""
    assert result is None or (int(result.code), result.description) == (0, "Success"), result.description
    return result


class Calls:
    """A callable that records what each call got: for a stream the channel of the stream object
    and the frame's index, for the sensor the connection state."""

    def __init__(self):
        self.calls = []

    def __call__(self, owner, second, error):
        if isinstance(owner, zel.ZelSensor):
            self.calls.append(int(second))
        else:
            self.calls.append((owner.ChannelID, second.FrameIndex))


class Holding:
    """A callable whose first call holds its delivery, with the interpreter lock released, until
    `release()` holds; its later calls return at once."""

    def __init__(self, release):
        self.release = release
        self.inside = threading.Event()

    def __call__(self, *args):
        if self.inside.is_set():
            return
        self.inside.set()
        wait_until(self.release, "the delivery in flight may end")


class Round:
    """Two threads' Register calls on one holder while a delivery is in flight, which the stand-in's
    Register waits for: `pre`, a Holding made with this round's `release`, holds that delivery
    until both calls wait in the device for it, or until a moment after the later one started
    (it may be kept from the device until the earlier one has returned). With `first_waits_before`
    the second call starts only once the first waits in the device: the device has the first
    call's callback before the second's. Otherwise both start together."""

    def __init__(self):
        self.pre = Holding(self.release)
        self._started = None

    def release(self):
        if sim.live(WAITING) >= 2:
            return True
        return self._started is not None and time.monotonic() > self._started + 0.005

    def run(self, first, second, first_waits_before):
        """Calls `first()` and `second()` on threads of their own; returns their results once both returned."""
        results = {}
        together = threading.Barrier(2)

        def call_first():
            if not first_waits_before:
                together.wait(WAIT)
            results["first"] = first()

        def call_second():
            if first_waits_before:
                wait_until(lambda: sim.live(WAITING) >= 1, "the first Register waits in the device")
            else:
                together.wait(WAIT)
            self._started = time.monotonic()
            results["second"] = second()

        threads = [threading.Thread(target=call_first), threading.Thread(target=call_second)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(WAIT)
            assert not thread.is_alive(), "a Register did not return"
        assert len(results) == 2, "a Register raised"
        return results["first"], results["second"]


def newest_and_two_more(stream):
    """Polls the stream until it has made two frames after the newest one at the call, and returns
    that newest one's index. The delivery thread calls the callback with a frame after it has made
    that frame available and before it makes the next one: once the frame two after that newest
    one is polled, the callback has been called with the one between (if the device calls it),
    and that call started after the call of this function."""
    newest = stream.GetFrame().FrameIndex
    while stream.GetFrame().FrameIndex < newest + 2:
        pass
    return newest


def holder_holds(probe, calls, output, line):
    """Whether the class's holder holds `calls`, read through `probe`, a stopped stream of the class
    whose device calls the static callback: started until the static callback has run with one of
    its frames, which reached `calls` or found the holder empty (and wrote `line`), then stopped."""
    probe.Start()
    try:
        first = output.mark()
        newest = newest_and_two_more(probe)
        last = output.mark()
    finally:
        probe.Stop()
    held = (PROBE_CHANNEL, newest + 1) in calls.calls
    assert held or line in output.between(first, last), "the probe's frame went nowhere"
    return held


def stream_state(stream, probe, calls, output, line):
    """(whether the stream's device calls the static callback, whether the class's holder holds
    `calls`) after a round, both read from frames made after the round. A frame the device hands
    the static callback reaches `calls` or writes `line`; only a device that does not call lets
    frames pass without either, and then `probe` tells what the holder holds."""
    first = output.mark()
    newest = newest_and_two_more(stream)
    last = output.mark()
    if (CHANNEL, newest + 1) in calls.calls:
        return True, True
    if line in output.between(first, last):
        return True, False
    return False, holder_holds(probe, calls, output, line)


class Holds:
    """A callable whose first call for each delivering object (`key(owner, second)`) runs `action(owner)`
    on the device's thread, keeping what it returned or raised; its other calls return at once.
    `entered` and `returned` are set once every key given at the start (`keys`) has had its call
    enter or return."""

    def __init__(self, action, key=lambda owner, second: 0, keys=(0,)):
        self.action, self.key = action, key
        self.results = {}
        self._keys = set(keys)
        self._entered, self._lock = set(), threading.Lock()
        self.entered, self.returned = threading.Event(), threading.Event()

    def __call__(self, owner, second, error):
        key = self.key(owner, second)
        with self._lock:
            if key in self._entered:
                return
            self._entered.add(key)
            if self._keys <= self._entered:
                self.entered.set()
        try:
            result = self.action(owner)
        except BaseException as caught:  # the test reads it from the results
            result = caught
        with self._lock:
            self.results[key] = result
            if self._keys <= set(self.results):
                self.returned.set()

    def result(self, key=0):
        """What the call for `key` returned; raises what it raised."""
        result = self.results[key]
        if isinstance(result, BaseException):
            raise result
        return result


def on_thread(call, results, name):
    """Starts a thread that runs `call()` and keeps its result (or exception) in `results[name]`."""

    def run():
        try:
            results[name] = call()
        except BaseException as caught:  # the test reads it from the results
            results[name] = caught

    thread = threading.Thread(target=run, name=name, daemon=True)
    thread.start()
    return thread


def all_end(threads=(), events=()):
    """Waits for the threads to end and the events to be set. A hang in a child process ends the
    process at once, with every thread's stack on stderr: a thread stuck inside the device's
    call would keep the interpreter from exiting."""
    deadline = time.monotonic() + WAIT
    waiting = []
    for thread in threads:
        thread.join(max(0.0, deadline - time.monotonic()))
        if thread.is_alive():
            waiting.append(thread.name)
    for name, event in events:
        if not event.wait(max(0.0, deadline - time.monotonic())):
            waiting.append(name)
    if waiting:
        print(f"never ended: {waiting}", file=sys.stderr, flush=True)
        faulthandler.dump_traceback(all_threads=True)
        os._exit(1)


def outcome(results, name):
    """What the thread `name` (on_thread) returned; raises what it raised."""
    result = results[name]
    if isinstance(result, BaseException):
        raise result
    return result
