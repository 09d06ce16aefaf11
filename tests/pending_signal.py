"""For the child processes of tests/test_signals.py: a signal that arrives while the main thread
waits in an operation of the module, at a moment the test decides, and where its Python handler's
exception comes out.

The order is certain: a thread of its own waits until the stand-in's journal holds the operation's
SDK call (the call has reached the SDK, with the interpreter lock released), sends the signal,
waits until the signal has arrived (its C-level handler writes the signal's number to the wakeup
file descriptor, and the Python handler then runs at the main thread's next check), and only then
ends the SDK's wait (a scripted delay or pause lifted, a stream stopped, a callable released)."""
import os
import signal
import subprocess
import sys
import threading
import time

import ZelSimControl as sim


class Alarm(Exception):
    """What the SIGALRM handler raises."""


def _raise_alarm(signum, frame):
    raise Alarm()


# Sends SIGINT to the process given, once for each line it reads.
_SENDER = """
import os, signal, sys
target = int(sys.argv[1])
for line in sys.stdin:
    os.kill(target, signal.SIGINT)
"""


def journaled(op):
    """How many calls of the SDK operation `op` the journal holds."""
    return sum(1 for name, _ in sim.journal(op) if name == op)


class PendingSignal:
    """Made on the main thread. kind "alarm": SIGALRM from an interval timer set when the signal is
    due, with a handler that raises Alarm; kind "sigint": SIGINT sent by another process, with
    Python's default handler (KeyboardInterrupt). `handle_with` puts a handler of the test's own in
    place of the kind's."""

    def __init__(self, kind):
        sim.set_journaling(True)
        if kind == "alarm":
            self.number, self.expected = signal.SIGALRM, Alarm
            signal.signal(signal.SIGALRM, _raise_alarm)
        else:
            self.number, self.expected = signal.SIGINT, KeyboardInterrupt
            # A process started in the background ignores SIGINT: the default handler is set.
            signal.signal(signal.SIGINT, signal.default_int_handler)
            self._sender = subprocess.Popen([sys.executable, "-c", _SENDER, str(os.getpid())],
                                            stdin=subprocess.PIPE)
        self._arrived, write = os.pipe()
        os.set_blocking(write, False)
        signal.set_wakeup_fd(write)

    def handle_with(self, handler, raises=None):
        """Makes `handler(signum, frame)` the signal's Python handler in place of the kind's own.
        The call is then expected to raise `raises`; by default the kind's own exception (Alarm or
        KeyboardInterrupt), which such a handler raises as its last step (`signals.expected()`)."""
        signal.signal(self.number, handler)
        if raises is not None:
            self.expected = raises

    def _send_and_wait_until_arrived(self):
        if self.number == signal.SIGALRM:
            signal.setitimer(signal.ITIMER_REAL, 0.001)
        else:
            self._sender.stdin.write(b"\n")
            self._sender.stdin.flush()
        while os.read(self._arrived, 1)[0] != self.number:
            pass

    def during(self, op, end, method, *args):
        """Calls method(*args) on the main thread while the signal arrives: once the call of the
        SDK operation `op` is journaled, the signal is sent, and once it has arrived `end()` ends
        the SDK's wait.

        The call is made twice by map, C code that runs no bytecode between its calls: a handler
        left pending by the first call runs before the second one only if the first call runs it
        itself. Returns where the handler's exception came out and how many calls of `op` reached
        the SDK: ("the call", 1) when the first call raised it; that exception is then `caught`."""
        before = journaled(op)
        failures = []
        self.caught = None

        def signal_then_end():
            try:
                while journaled(op) == before:
                    time.sleep(0.001)
                self._send_and_wait_until_arrived()
                end()
            except BaseException as error:
                failures.append(error)
                raise

        thread = threading.Thread(target=signal_then_end, daemon=True)
        thread.start()
        try:
            try:
                list(map(method, *([arg, arg] for arg in args)))
                where = "nowhere"
            except self.expected as error:
                where = "the call"
                # Without its traceback, whose frames hold the call's arguments.
                self.caught = error.with_traceback(None)
            except RuntimeError as error:
                where = f"nowhere: the call raised {error}"
        except self.expected:
            where = "after the call (in the handling of the call's own exception)"
        thread.join()
        assert not failures, failures
        return where, journaled(op) - before
