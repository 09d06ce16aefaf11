"""A stress run of the module's own locks: the order of the Register calls and the objects that the
fill operations take, under threads, deliveries that call back into the module, and signal handlers.

    .venv/bin/python tests/stress_locks.py --seconds 20 --seed 1

For the given time, on one sensor's three depth streams (one class, one holder) and an image
stream, all started:
  - threads register and unregister callables on the depth streams and the image stream; the
    third depth stream has a thread of its own, the only one that registers on it;
  - the callables register other callables from inside their deliveries, on their own stream and
    (from the first depth stream) on the second one, inject into the shared frame object, and now
    and then raise;
  - threads inject into one shared frame object, and fill a shared DeviceParamsExt, HwInformation
    and channel-size map through a second sensor's Init and Start, while a thread writes fields of
    those objects that the device leaves alone;
  - the main thread injects and registers, slowed by the stand-in's delays, while SIGALRM arrives
    every few milliseconds (setitimer); the handler registers, injects, stops and starts streams,
    and now and then raises an exception of its own, which the main thread catches.
Then everything quiesces and the counts are compared; they are exact under any interleaving:
  - handler runs: each one returned or raised, each exception raised came out to the main thread,
    and no more runs than signals received (the signal module's wakeup descriptor counts those);
  - every exception raised by a callable was reported as unraisable, and nothing else was;
  - the shared frame object never went back to an older injection in what any one observer read,
    and the injections after its final frame are no more than the main thread's calls that a
    handler's exception interrupted (their frame is let go of); the device's journal holds every
    inject and Register call that returned;
  - fields that the device leaves alone keep what the writing thread wrote last, read back at once
    after each write; what the device writes holds its value at the end;
  - after quiescing, read through a fourth depth stream that the run leaves alone: the class's
    holder holds one callable, the stream it was registered on has a device that calls the static
    callback, every stream whose device calls gets the holder's callable (or writes "empty
    callback" when the holder is empty), and the third stream's device calls exactly when the last
    Register on it (its own thread's) asked so; no "empty callback" line while a callable is held;
    the image class's holder, never cleared, wrote none all along;
  - once everything is let go of, the live SDK streams, frames and sensors are back to what they
    were before.
It prints a summary of the counts, and exits 1 on any disagreement. A watchdog dumps every
thread's stack and exits 1 if the run hangs.
"""
import argparse
import faulthandler
import gc
import itertools
import os
import random
import signal
import sys
import threading
import time

import numpy as np

import ZelSimControl as sim
import ZelStreamsPyth as zel
from register_races import Output, newest_and_two_more, wait_until

WAIT = 60.0  # seconds: any single wait for a condition, on a loaded machine or under a sanitizer
WRONG_STATE = 0x050003E9  # the sensor refuses Init or Start out of its state order
INJECTS = ("InjectStereoImage2DepthStream", "InjectTrackingImage2TrackingStream")
IMAGE = np.arange(32, dtype=np.uint8).reshape(4, 8)
DEPTH_CHANNELS = ("1", "2", "3")
PROBE_CHANNEL = "4"
IMAGE_CHANNEL = "1"
DESCRIBED = ([0, 1, 2, 3, 4], [0, 1, 2, 3], ["StereoInjector", "TrackingInjector"])
EMPTY = {"depth": "CDepthStreamPy::CallBack empty callback", "image": "CImageStreamPy::CallBack empty callback"}


class Alarm(Exception):
    """What the signal handler raises now and then."""


class CallableError(Exception):
    """What a callable raises now and then, on the device's thread."""


class Tally:
    """A count that threads and nested signal handlers may raise at any moment: one C call, which
    no thread switch or signal handler splits."""

    def __init__(self):
        self._count = itertools.count(1)

    def add(self):
        return next(self._count)

    @property
    def value(self):
        return self._count.__reduce__()[1][0] - 1


class Callable:
    """A callable registered on `channel` of the class `kind`; the run decides what each call does."""

    numbers = itertools.count(1)

    def __init__(self, run, kind, channel):
        self.run, self.kind, self.channel = run, kind, channel
        self.number = next(Callable.numbers)
        self.calls = Tally()
        run.registered_on[self.number] = channel

    def __call__(self, stream, frame, error):
        self.run.delivered(self, stream, frame)


class Stress:
    def __init__(self, args):
        self.args = args
        self.faults = []
        self.tallies = {}
        self.stop = threading.Event()
        self.quiet = False  # the callables only count
        self.armed = False  # the next handler at the top level may raise
        self.closed = False  # the handler only counts
        self.deliveries = []  # (kind, channel, frame index, callable number), in call order
        self.last_seen = {}  # observer -> the shared frame's index it read last
        self.written = {}  # field -> what the writing thread wrote last
        self.registered_on = {}  # callable number -> the channel of the stream it is registered on
        self.summary = {}

    # --- bookkeeping -------------------------------------------------------------------------------

    def count(self, name):
        tally = self.tallies.get(name)
        if tally is None:
            tally = self.tallies.setdefault(name, Tally())
        return tally.add()

    def value(self, name):
        tally = self.tallies.get(name)
        return tally.value if tally else 0

    def disagree(self, text):
        self.faults.append(text)

    def observe(self, observer):
        """Reads the shared frame object's injection number: one observer never reads an older one
        after a newer one (two injects into one object take effect in the device's order)."""
        seen = self.frame.FrameIndex
        before = self.last_seen.get(observer, 0)
        if seen < before:
            self.disagree(f"{observer} read injection {seen} after {before}")
        self.last_seen[observer] = seen

    # --- setup -------------------------------------------------------------------------------------

    def setup(self):
        sim.set_journaling(True)
        sim.set_value("frame.width", 8)
        sim.set_value("frame.height", 4)
        sim.set_value("stream.fps", float(self.args.fps))
        # The device takes a moment to answer, so signals and other threads arrive meanwhile.
        for op in INJECTS:
            sim.set_value(f"CZelSensorExt::{op}.delay_ms", 1)
        sim.set_value("CDepthStream::Register.delay_ms", 1)
        sim.set_value("CImageStream::Register.delay_ms", 1)
        sim.set_value("CZelSensorExt::Init.delay_ms", 2)
        sim.set_value("CZelSensorExt::Start.delay_ms", 1)
        gc.collect()
        self.baseline = {kind: sim.live(kind) for kind in ("sensor", "stream", "frame")}

        self.sensor = zel.ZelSensor("stress")
        self.depth = {channel: self.sensor.CreateDepthStream(int(channel)) for channel in DEPTH_CHANNELS}
        # Started only to read the class's holder once the run has quiesced: a Register on it
        # changes the holder and no started stream's device.
        self.probe = self.sensor.CreateDepthStream(int(PROBE_CHANNEL))
        self.image = self.sensor.CreateImageStream(int(IMAGE_CHANNEL))
        self.streams = [("depth", c, s) for c, s in self.depth.items()] + [("image", IMAGE_CHANNEL, self.image)]
        for _, _, stream in self.streams + [("depth", PROBE_CHANNEL, self.probe)]:
            stream.SetFrameTimeout(int(WAIT * 1000))
        self.frame = zel.ImageF()
        self.inject(INJECTS[0])

        self.filler = zel.ZelSensor("stress records")
        self.params, self.hw, self.sizes = zel.DeviceParamsExt(), zel.HwInformation(), zel.MapUintPoint()
        self.filler.Init(self.hw, self.params)
        self.filler.Start(self.sizes, self.hw)
        self.filler.Terminate()

        # The image class's holder is never cleared from here on.
        self.image.Register(Callable(self, "image", IMAGE_CHANNEL))
        # The probe stream's device calls the static callback from here on: started once the run
        # has quiesced, it shows what the holder holds.
        self.probe.Register(Callable(self, "depth", PROBE_CHANNEL))
        for channel, stream in self.depth.items():
            stream.Register(Callable(self, "depth", channel))
        self.third_last = "set"
        for _, _, stream in self.streams:
            stream.Start()

    def inject(self, op):
        getattr(self.sensor, op)(8, 4, 1, IMAGE, self.frame)

    # --- the callables -----------------------------------------------------------------------------

    def delivered(self, callable_, stream, frame):
        channel = stream.ChannelID
        self.deliveries.append((callable_.kind, channel, frame.FrameIndex, callable_.number))
        n = callable_.calls.add()
        self.count("callable calls")
        if self.quiet:
            return
        try:
            if self.args.callback_injects and n % 3 == 1:
                self.inject(INJECTS[n % 2])
                self.count("injects by callables")
                self.observe(threading.get_ident())
            if self.args.inside and n % 4 == 2 and channel != "3":
                # The third depth stream's registrations are its own thread's alone.
                stream.Register(Callable(self, callable_.kind, channel))
                self.count("registers from deliveries, own stream")
                if callable_.kind == "depth" and channel == "1":
                    # Only the first stream's deliveries register on another stream: a device waits
                    # for the delivery in flight on the stream registered on, and two streams'
                    # deliveries registering on each other would wait for each other in the device.
                    self.depth["2"].Register(Callable(self, "depth", "2"))
                    self.count("registers from deliveries, other stream")
        except Exception as error:  # noqa: BLE001 - every failure is a disagreement
            self.disagree(f"a callable on {callable_.kind} {channel}: {error!r}")
        if n % 7 == 5:
            self.count("callable raised")
            raise CallableError(callable_.number)

    def unraisable(self, report):
        if isinstance(report.exc_value, CallableError):
            self.count("reported unraisable")
        else:
            self.disagree(f"unraisable {report.exc_type.__name__}: {report.exc_value!r} in {report.object!r}")

    # --- the threads -------------------------------------------------------------------------------

    def register_step(self, rng, who):
        """A Register on the first or second depth stream or the image stream; a quarter of the
        depth ones unregister."""
        kind, channel, stream = rng.choice([s for s in self.streams if s[:2] != ("depth", "3")])
        if kind == "depth" and rng.random() < 0.25:
            stream.Register(None)
        else:
            stream.Register(Callable(self, kind, channel))
        self.count(f"registers by {who}")

    def third_step(self, rng):
        if self.third_last == "set":
            self.depth["3"].Register(None)
            self.third_last = "empty"
        else:
            self.depth["3"].Register(Callable(self, "depth", "3"))
            self.third_last = "set"
        self.count("registers on the third stream")

    def inject_step(self, rng):
        self.inject(rng.choice(INJECTS))
        self.count("injects by threads")
        self.observe(threading.get_ident())

    def fill_step(self, rng):
        for name, call in (("Init", lambda: self.filler.Init(self.hw, self.params)),
                           ("Start", lambda: self.filler.Start(self.sizes, self.hw)),
                           ("Terminate", self.filler.Terminate)):
            try:
                call()
                self.count(f"{name} accepted")
            except RuntimeError as error:
                # Another thread's call came between: the sensor refuses out of its state order.
                if f"0x{WRONG_STATE:x}" not in str(error):
                    raise
                self.count(f"{name} refused (state order)")

    def write_step(self, rng):
        """Writes fields that the device leaves alone, while Init and Start fill their objects: each
        reads back what was just written."""
        i = self.count("writes")
        for field, value in (("BootPath", f"boot {i}"), ("UartPortName", f"port {i}")):
            setattr(self.params, field, value)
            self.written[field] = value
            if getattr(self.params, field) != value:
                self.disagree(f"DeviceParamsExt.{field} lost {value!r} at once")
        self.sizes[7] = zel.Point2D(i % 100000, 7)
        self.written["sizes[7]"] = i % 100000
        if self.sizes[7].x != i % 100000:
            self.disagree(f"the channel-size map's entry 7 lost {i % 100000} at once")
        time.sleep(0.0002)  # lets the other threads have the interpreter lock

    def worker(self, name, step, seed):
        rng = random.Random(seed)
        while not self.stop.is_set():
            try:
                step(rng)
            except Exception as error:  # noqa: BLE001 - every failure is a disagreement
                self.disagree(f"{name}: {error!r}")
                return

    # --- the signal handler ------------------------------------------------------------------------

    def on_alarm(self, signum, frame):
        # How deep in handlers this run is: a handler's own module calls run the signal handlers
        # pending when the device answers them.
        depth = 1
        while frame is not None:
            depth += frame.f_code is Stress.on_alarm.__code__
            frame = frame.f_back
        n = self.count("handler runs")
        if self.closed:
            self.count("handler returned")
            return
        try:
            if depth <= 2:
                self.handler_work(n, depth)
        except Alarm:
            self.disagree("a nested handler's exception reached the handler it interrupted")
        except Exception as error:  # noqa: BLE001 - every failure is a disagreement
            self.disagree(f"handler: {error!r}")
        if depth == 1 and self.armed and n % 5 == 0:
            self.armed = False
            self.count("handler raised")
            raise Alarm(n)
        self.count("handler returned")

    def handler_work(self, n, depth):
        rng = self.handler_rng
        if n % 4 in (0, 3):
            self.inject(rng.choice(INJECTS))
            self.count("injects by handlers")
            self.observe(("main", depth))
        if n % 4 in (1, 3):
            self.register_step(rng, "handlers")
        if n % 4 == 2:
            _, _, stream = rng.choice(self.streams)
            stream.Stop()
            stream.Start()
            self.count("stop and start by handlers")

    # --- the run -----------------------------------------------------------------------------------

    def stress(self):
        seed = self.args.seed
        threads = [("register A", lambda rng: self.register_step(rng, "threads")),
                   ("register B", lambda rng: self.register_step(rng, "threads")),
                   ("third stream", self.third_step),
                   ("inject A", self.inject_step), ("inject B", self.inject_step),
                   ("fill A", self.fill_step), ("fill B", self.fill_step),
                   ("writer", self.write_step)]
        self.threads = [threading.Thread(target=self.worker, args=(name, step, seed * 100 + i), name=name,
                                         daemon=True)
                        for i, (name, step) in enumerate(threads)]
        for thread in self.threads:
            thread.start()
        rng = random.Random(seed * 100 + 99)
        self.handler_rng = random.Random(seed * 100 + 98)
        if self.args.signals:
            signal.signal(signal.SIGALRM, self.on_alarm)
            period = self.args.signal_ms / 1000
            signal.setitimer(signal.ITIMER_REAL, period, period)
        end = time.monotonic() + self.args.seconds
        while time.monotonic() < end:
            action = "inject" if rng.random() < 0.5 else "register"
            try:
                self.armed = self.args.signals
                if action == "inject":
                    self.count("injects by the main thread, started")
                    self.inject(rng.choice(INJECTS))
                    self.count("injects by the main thread, returned")
                    self.observe(("main", 0))
                else:
                    self.register_step(rng, "the main thread")
                self.armed = False
            except Alarm:
                self.count("handler exceptions caught")
                self.count(f"handler exceptions caught in a main {action}")
            except Exception as error:  # noqa: BLE001 - every failure is a disagreement
                self.armed = False
                self.disagree(f"main thread: {error!r}")
        self.armed = False
        if self.args.signals:
            signal.setitimer(signal.ITIMER_REAL, 0, 0)
            # A signal on its way runs its handler at one of these bytecodes or during the sleep.
            for _ in range(1000):
                pass
            time.sleep(0.05)
            self.closed = True
        self.stop.set()
        for thread in self.threads:
            thread.join(WAIT)
            if thread.is_alive():
                self.hung(f"the thread {thread.name} never ended its step")

    def hung(self, what):
        sys.stderr.write(f"stress_locks: {what}; the stacks:\n")
        faulthandler.dump_traceback(all_threads=True)
        os._exit(1)

    def quiesce(self):
        """The callables stop calling into the module; once every stream has delivered two frames
        made after that, no delivery that could still call into the module is under way."""
        self.quiet = True
        for _, _, stream in self.streams:
            stream.Start()  # a handler stopped and started it: it is started (the device says yes again)
        for _, _, stream in self.streams:
            newest_and_two_more(stream)

    def window(self, output, streams):
        """Each stream's next frame, made after the call, once the device has handed it on: the
        deliveries logged meanwhile, the lines written, and each stream's index of that frame."""
        logged = len(self.deliveries)
        first = output.mark()
        frames = {(kind, channel): newest_and_two_more(stream) + 1 for kind, channel, stream in streams}
        last = output.mark()
        return self.deliveries[logged:], output.between(first, last), frames

    def check_registrations(self, output):
        """What the run left: the holders, and which streams' devices call the static callback."""
        probe = ("depth", PROBE_CHANNEL, self.probe)
        self.probe.Start()
        calls, lines, frames = self.window(output, self.streams + [probe])
        self.probe.Stop()
        reached = {(k, c): number for k, c, index, number in calls if frames.get((k, c)) == index}
        held = {"depth": reached.get(("depth", PROBE_CHANNEL)), "image": reached.get(("image", IMAGE_CHANNEL))}
        self.summary["depth holder after the run"] = f"callable {held['depth']}" if held["depth"] else "empty"
        for kind in EMPTY:
            others = {number for k, _, _, number in calls if k == kind} - {held[kind]}
            if others:
                self.disagree(f"the {kind} holder holds {held[kind]}, yet {sorted(others)} were called after quiescing")
        if held["image"] is None:
            self.disagree("the image stream's frame did not reach a callable after the run")

        # Which streams' devices call the static callback: a fresh callable in the holder, registered
        # on the probe stream, stopped now, gets every frame that such a device hands on.
        fresh = Callable(self, "depth", PROBE_CHANNEL)
        self.probe.Register(fresh)
        calls_b, _, frames_b = self.window(output, self.streams)
        device_calls = {c for k, c, index, number in calls_b
                        if k == "depth" and number == fresh.number and frames_b[(k, c)] == index}
        self.summary["depth streams whose device calls, after the run"] = ",".join(sorted(device_calls)) or "none"
        if ("3" in device_calls) != (self.third_last == "set"):
            self.disagree(f"the third depth stream's last Register asked for {self.third_last}, its device "
                          f"{'calls' if '3' in device_calls else 'does not call'} the static callback")
        depth_held = held["depth"]
        if depth_held is not None:
            if self.registered_on[depth_held] not in device_calls:
                self.disagree(f"the depth holder holds callable {depth_held}, registered on stream "
                              f"{self.registered_on[depth_held]}, whose device does not call the static callback")
            for channel in DEPTH_CHANNELS:
                calls_it, got = channel in device_calls, ("depth", channel) in reached
                if calls_it != got:
                    self.disagree(f"depth stream {channel}: the device {'calls' if calls_it else 'does not call'} "
                                  f"the static callback, the holder's callable {'got' if got else 'missed'} its frame")
            if EMPTY["depth"] in lines:
                self.disagree(f"'{EMPTY['depth']}' written while the holder held callable {depth_held}")
        elif lines.count(EMPTY["depth"]) < len(device_calls) + 1:
            self.disagree(f"the depth holder is empty: {lines.count(EMPTY['depth'])} 'empty callback' lines for "
                          f"{len(device_calls) + 1} devices that call")

        # Every stream's device calls one fresh callable once the main thread has registered it
        # on each: no line says the holder is empty.
        final = {kind: Callable(self, kind, "all") for kind in EMPTY}
        for kind, _, stream in self.streams:
            stream.Register(final[kind])
        calls, lines, frames = self.window(output, self.streams)
        for kind, channel in frames:
            if (kind, channel, frames[(kind, channel)], final[kind].number) not in calls:
                self.disagree(f"{kind} stream {channel}: its frame did not reach the callable registered last")
        for kind in EMPTY:
            if EMPTY[kind] in lines:
                self.disagree(f"'{EMPTY[kind]}' written while every stream's callable was registered")

    def check_counts(self, output):
        v = self.value
        if self.args.signals:
            received = self.stop_wakeup()
            self.summary["signals received"] = received
            runs = v("handler runs")
            if runs < 1:
                self.disagree("no signal handler ran")
            if runs > received:
                self.disagree(f"{runs} handler runs for {received} signals received")
            if runs != v("handler returned") + v("handler raised"):
                self.disagree(f"{runs} handler runs, {v('handler returned')} returned, {v('handler raised')} raised")
            if v("handler raised") != v("handler exceptions caught"):
                self.disagree(f"handlers raised {v('handler raised')}, the main thread caught "
                              f"{v('handler exceptions caught')}")
        # Injections: the device numbers them; every one that returned is in the journal, and the
        # frame object holds the newest one unless a handler's exception interrupted the calls after.
        journaled = sum(1 for op, _ in sim.journal("CZelSensorExt::Inject") if op.split("::")[1] in INJECTS)
        sure = 1 + v("injects by threads") + v("injects by callables") + v("injects by handlers")
        main_returned = v("injects by the main thread, returned")
        interrupted = v("handler exceptions caught in a main inject")
        if not sure + main_returned <= journaled <= sure + main_returned + interrupted:
            self.disagree(f"{journaled} injects journaled, {sure + main_returned} returned, {interrupted} interrupted")
        final = self.frame.FrameIndex
        self.summary["injections"] = journaled
        self.summary["the shared frame's injection"] = final
        if self.last_seen and final < max(self.last_seen.values()):
            self.disagree(f"the shared frame holds injection {final}, {max(self.last_seen.values())} was read")
        if journaled - final > interrupted:
            self.disagree(f"the shared frame holds injection {final} of {journaled}; only {interrupted} were "
                          f"interrupted by a handler's exception")

        registers = len(sim.journal("CDepthStream::Register")) + len(sim.journal("CImageStream::Register"))
        returned = sum(v(name) for name in self.tallies if name.startswith("register"))
        if registers < returned:
            self.disagree(f"{registers} Register calls journaled, {returned} returned")

        # The records: what the device writes stands; what it leaves alone holds the last write.
        for field in ("BootPath", "UartPortName"):
            if field in self.written and getattr(self.params, field) != self.written[field]:
                self.disagree(f"DeviceParamsExt.{field} holds {getattr(self.params, field)!r}, "
                              f"{self.written[field]!r} was written last")
        if "sizes[7]" in self.written and self.sizes[7].x != self.written["sizes[7]"]:
            self.disagree(f"the size map's entry 7 holds {self.sizes[7].x}, "
                          f"{self.written['sizes[7]']} was written last")
        if (self.params.FPS, self.params.CalibrationDirName) != (30, "factory"):
            self.disagree(f"Init's writes: FPS {self.params.FPS}, "
                          f"CalibrationDirName {self.params.CalibrationDirName!r}")
        if {k: (p.x, p.y) for k, p in self.sizes.items() if k != 7} != {1: (1280, 800), 3: (640, 480)}:
            self.disagree("Start's channel sizes are not the device's")
        described = (sorted(self.hw.Channels.keys()), sorted(self.hw.Sensors.keys()), sorted(self.hw.Injectors.keys()))
        if described != DESCRIBED:
            self.disagree(f"Init's hardware description: {described}")
        lines = output.between(0, output.mark())
        if EMPTY["image"] in lines:
            self.disagree(f"'{EMPTY['image']}' written: the image holder was never cleared")
        if any("empty frame" in line for line in lines):
            self.disagree("an 'empty frame' line: the device made no empty frame")

    def cleanup(self):
        for _, _, stream in self.streams + [("depth", PROBE_CHANNEL, self.probe)]:
            stream.Register(None)
            if stream is not self.probe:
                stream.Stop()
        del stream
        # Every delivery has ended (Stop waits for the delivery thread).
        v = self.value
        if v("callable raised") != v("reported unraisable"):
            self.disagree(f"callables raised {v('callable raised')}, {v('reported unraisable')} reported")
        for kind, channel in [(k, c) for k, c, _ in self.streams]:
            indices = [index for k, c, index, _ in self.deliveries if (k, c) == (kind, channel)]
            if any(b <= a for a, b in zip(indices, indices[1:])):
                self.disagree(f"{kind} stream {channel}: a frame reached the callables twice or out of order")
        self.streams = self.depth = self.probe = self.image = self.frame = self.sensor = self.filler = None
        gc.collect()
        try:
            wait_until(lambda: all(sim.live(kind) == n for kind, n in self.baseline.items()),
                       "every stream, frame and sensor let go of")
        except AssertionError:
            self.disagree("live SDK objects after cleanup: " +
                          ", ".join(f"{kind} {sim.live(kind)} (before {n})" for kind, n in self.baseline.items()))

    # --- the signals' count ------------------------------------------------------------------------

    def start_wakeup(self):
        """Counts the signals received: the signal module writes a byte for each into this pipe."""
        read, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write, warn_on_full_buffer=False)
        self.wakeup = (read, write)
        self.received = 0

        def pump():
            while chunk := os.read(read, 4096):
                self.received += len(chunk)

        self.wakeup_thread = threading.Thread(target=pump, name="wakeup", daemon=True)
        self.wakeup_thread.start()

    def stop_wakeup(self):
        signal.set_wakeup_fd(-1)
        os.close(self.wakeup[1])
        self.wakeup_thread.join(WAIT)
        return self.received


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=20.0, help="how long the stress lasts (default 20)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--signal-ms", type=float, default=3.0, help="SIGALRM period in ms (default 3)")
    parser.add_argument("--fps", type=float, default=200.0, help="frames per second of each stream (default 200)")
    parser.add_argument("--watchdog", type=float, default=None,
                        help="seconds after which a hang is reported (default: the duration plus 120)")
    parser.add_argument("--no-signals", dest="signals", action="store_false", help="no SIGALRM")
    parser.add_argument("--no-inside", dest="inside", action="store_false",
                        help="no Register from inside a delivery")
    parser.add_argument("--no-callback-injects", dest="callback_injects", action="store_false",
                        help="no inject from inside a delivery")
    args = parser.parse_args(argv)
    watchdog = args.watchdog if args.watchdog is not None else args.seconds + 120
    faulthandler.dump_traceback_later(watchdog, exit=True)

    output = Output()
    run = Stress(args)
    sys.unraisablehook = run.unraisable
    if args.signals:
        run.start_wakeup()
    started = time.monotonic()
    run.setup()
    run.stress()
    run.quiesce()
    run.check_registrations(output)
    run.check_counts(output)
    run.cleanup()
    faulthandler.cancel_dump_traceback_later()
    output.close()

    print(f"stress_locks: {args.seconds:g} s, seed {args.seed}, signals {'on' if args.signals else 'off'}, "
          f"registers from deliveries {'on' if args.inside else 'off'}, injects from deliveries "
          f"{'on' if args.callback_injects else 'off'}, {time.monotonic() - started:.1f} s in all")
    for name in sorted(run.tallies):
        print(f"  {name}: {run.value(name)}")
    for name, value in run.summary.items():
        print(f"  {name}: {value}")
    if run.faults:
        print(f"{len(run.faults)} disagreements:")
        for fault in run.faults[:50]:
            print(f"  {fault}")
        return 1
    print("no disagreement")
    return 0


if __name__ == "__main__":
    sys.exit(main())
