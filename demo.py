"""A short tour of ZelStreamsPyth on the simulated device: a sensor, its hardware description and
a few depth frames taken by polling."""
import numpy as np

import ZelStreamsPyth as zel


def main():
    # Any ordinary name opens the simulated device.
    sensor = zel.ZelSensor("")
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
    depth.Start()
    try:
        for _ in range(5):
            frame = depth.GetFrame()
            pixels = np.asarray(frame)
            print(f"  depth frame {frame.FrameIndex}: timestamp {frame.Timestamp}, valid {frame.Valid}, "
                  f"score {frame.Score}, {pixels.shape[1]}x{pixels.shape[0]} {pixels.dtype}, "
                  f"mean {pixels.mean():.1f}, max {pixels.max()}")
    finally:
        depth.Stop()
        depth.Terminate()
        sensor.Terminate()
        sensor.Disconnect()
    print(f"sensor {sensor.State.name}, {sensor.ConnectionState.name}")


if __name__ == "__main__":
    main()
