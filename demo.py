"""A short tour of ZelStreamsPyth on the simulated device: a sensor with its connection-state
callback, its hardware description, a few depth frames taken by polling and a few more handed to a
callback from the device's own thread."""
import threading

import numpy as np

import ZelStreamsPyth as zel


def main():
    # Any ordinary name opens the simulated device.
    sensor = zel.ZelSensor("")
    # Connection changes reach this callable on the device's thread.
    sensor.Register(lambda changed, state, error: print(f"  connection: {state.name} ({error.description})"))
    sensor.Connect()

    hw = zel.HwInformation()
    sensor.Init(hw)
    print(f"sensor {sensor.State.name}, {sensor.ConnectionState.name}")
    for key, channel in hw.Channels.items():
        print(f"  channel {key}: {channel.Type.name}, Id {channel.Id}, sensors {list(channel.SensorsID)}")

    sizes = zel.MapUintPoint()
    sensor.Start(sizes, hw)
    print("started; channel sizes:", {key: (point.x, point.y) for key, point in sizes.items()})

    depth = sensor.CreateDepthStream()
    depth.Init(zel.DepthS.Depth, zel.DepthS.DefaultPP, 0)
    blob = depth.BlobParams
    blob.blob_max_size = 2000
    depth.BlobParams = blob
    print(f"depth stream: default post-processing {depth.DefaultPostProcessingMode}, "
          f"blob max size {depth.BlobParams.blob_max_size}")
    depth.Start()
    try:
        print("polling:")
        for _ in range(5):
            describe(depth.GetFrame())

        # The same stream hands its next frames to a callable, on the device's thread.
        print("callback:")
        received = []
        enough = threading.Event()

        def on_frame(stream, frame, error):
            if len(received) < 5:
                received.append(frame)
                describe(frame, error)
            else:
                enough.set()

        depth.Register(on_frame)
        enough.wait(10)
        depth.Register(None)
    finally:
        depth.Stop()
        depth.Terminate()
        sensor.Terminate()
        sensor.Disconnect()
    print(f"sensor {sensor.State.name}, {sensor.ConnectionState.name}")


def describe(frame, error=None):
    pixels = np.asarray(frame)
    status = "" if error is None else f", error {error.code.name}"
    print(f"  depth frame {frame.FrameIndex}: timestamp {frame.Timestamp}, valid {frame.Valid}, "
          f"score {frame.Score}, {pixels.shape[1]}x{pixels.shape[0]} {pixels.dtype}, "
          f"mean {pixels.mean():.1f}, max {pixels.max()}{status}")


if __name__ == "__main__":
    main()
