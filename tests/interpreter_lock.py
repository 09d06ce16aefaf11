"""Whether a call into the device lets other Python threads run while the device works."""
import sys
import threading
import time

WAIT = 30  # seconds; only a call that never reaches the device takes that long


def runs_while_the_device_works(call, reached, timeout=WAIT, meanwhile=lambda: None):
    """Runs `call` on a thread of its own, waits until `reached()` tells that the device has the
    call (its journal entry, say) and returns whether the call was still running then, after
    `meanwhile()` has run and the call has ended. The device must take its time after that
    ("<op>.delay_ms"; a negative one, which `meanwhile` ends, holds it as long as needed). Forced
    switches of the interpreter lock are off meanwhile: a call that keeps the lock keeps this
    thread waiting until the call's thread has ended, so that the answer is then False, never True
    by a lucky switch right after the call returned."""
    returned = threading.Event()
    failures = []

    def work():
        try:
            call()
        except BaseException as error:  # reported on this thread
            failures.append(error)
        returned.set()

    worker = threading.Thread(target=work)
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker.start()
        deadline = time.monotonic() + timeout
        while not reached():
            assert time.monotonic() < deadline, "the call never reached the device"
            time.sleep(0.001)
        during = not returned.is_set()
        meanwhile()
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    if failures:
        raise failures[0]
    return during
