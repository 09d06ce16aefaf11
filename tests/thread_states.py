"""The interpreter's Python thread states and the process's threads, counted for the tests of the
SDK's delivery threads (importable from a child process's script too)."""
import ctypes
import os
import time

_api = ctypes.pythonapi  # called with the interpreter lock held
_api.PyInterpreterState_Head.restype = ctypes.c_void_p
_api.PyInterpreterState_ThreadHead.restype = ctypes.c_void_p
_api.PyInterpreterState_ThreadHead.argtypes = [ctypes.c_void_p]
_api.PyThreadState_Next.restype = ctypes.c_void_p
_api.PyThreadState_Next.argtypes = [ctypes.c_void_p]


def thread_states():
    """How many Python thread states the interpreter has now."""
    count, state = 0, _api.PyInterpreterState_ThreadHead(_api.PyInterpreterState_Head())
    while state:
        count += 1
        state = _api.PyThreadState_Next(state)
    return count


def os_threads():
    """How many threads the process has now."""
    return len(os.listdir("/proc/self/task"))


def counts():
    return thread_states(), os_threads()


def settle(expected, timeout=30):
    """Waits until (thread states, threads) are `expected`, or the time runs out; returns them."""
    deadline = time.monotonic() + timeout
    while counts() != expected and time.monotonic() < deadline:
        time.sleep(0.01)
    return counts()
