"""Checks a module built against an installed device SDK.

    python tests/sdk_check.py MODULE_DIR SDK_PREFIX

MODULE_DIR holds the module as `pip install --target` put it, SDK_PREFIX the SDK it was built
against. The check imports the module from MODULE_DIR (and nowhere else), makes sure that the
process loaded the SDK's two libraries from SDK_PREFIX/lib, and takes one depth frame by polling.
It exits with a message and status 1 at the first thing that is not so.
"""
import sys
from pathlib import Path

SDK_LIBRARIES = ("libZelStreams.so", "libZelCommonUtilities.so")


def fail(message):
    sys.exit(f"sdk_check: {message}")


def loaded_files():
    """The files mapped into this process, as the kernel names them."""
    files = set()
    with open("/proc/self/maps") as maps:
        for line in maps:
            fields = line.split(maxsplit=5)
            if len(fields) == 6 and fields[5].startswith("/"):
                files.add(Path(fields[5].rstrip("\n")))
    return files


def check_installation(module_dir):
    """The target holds the module alone: no stand-in library and no scripting extension."""
    names = sorted(p.name for p in module_dir.iterdir() if p.suffix == ".so")
    if not any(name.startswith("ZelStreamsPyth.") for name in names):
        fail(f"no ZelStreamsPyth module in {module_dir}: {names}")
    extra = [name for name in names if not name.startswith("ZelStreamsPyth.")]
    if extra:
        fail(f"{module_dir} holds more than the module: {extra}")


def check_loaded(zel, module_dir, sdk_lib):
    module_file = Path(zel.__file__).resolve()
    if module_file.parent != module_dir:
        fail(f"imported {module_file}, not the module in {module_dir}")
    files = loaded_files()
    if module_file not in {f.resolve() for f in files if f.exists()}:
        fail(f"{module_file} is not mapped into the process")
    for library in SDK_LIBRARIES:
        found = sorted({f.resolve() for f in files if f.name == library and f.exists()})
        if found != [(sdk_lib / library).resolve()]:
            fail(f"{library} loaded from {[str(f) for f in found]}, expected only {sdk_lib / library}")
    print(f"sdk_check: {module_file.name} loaded {', '.join(SDK_LIBRARIES)} from {sdk_lib}")


def poll_depth_frame(zel, np):
    sensor = zel.ZelSensor("")
    hw = zel.HwInformation()
    sensor.Init(hw)
    sensor.Start(zel.MapUintPoint(), hw)
    depth = sensor.CreateDepthStream()
    depth.Init(zel.DepthS.Depth, zel.DepthS.DefaultPP, 0)
    depth.Start()
    try:
        frame = depth.GetFrame()
        pixels = np.asarray(frame)
        expected = (frame.Height, frame.Width)
        if pixels.shape != expected or pixels.itemsize != frame.BytesPerPixel:
            fail(f"depth frame as an array: shape {pixels.shape}, item size {pixels.itemsize}; "
                 f"the frame says {expected}, {frame.BytesPerPixel} bytes per pixel")
        if not np.shares_memory(pixels, np.asarray(frame)):
            fail("two arrays over one depth frame do not share its memory")
        print(f"sdk_check: depth frame {frame.FrameIndex}: {pixels.shape[1]}x{pixels.shape[0]} {pixels.dtype}")
    finally:
        depth.Stop()
        depth.Terminate()
        sensor.Terminate()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    module_dir = Path(sys.argv[1]).resolve()
    sdk_lib = Path(sys.argv[2]).resolve() / "lib"
    check_installation(module_dir)

    # The target comes before every other place, the repository's own environment included.
    sys.path.insert(0, str(module_dir))
    import numpy as np
    import ZelStreamsPyth as zel

    check_loaded(zel, module_dir, sdk_lib)
    poll_depth_frame(zel, np)
    if "ZelSimControl" in sys.modules:
        fail("the simulated device's scripting extension was loaded")
    print("sdk_check: passed")


if __name__ == "__main__":
    main()
