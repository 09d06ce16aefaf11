"""A short tour of ZelStreamsPyth on the simulated device: a sensor with its connection-state
callback, its hardware description, a few depth frames taken by polling and a few more handed to a
callback from the device's own thread, then a look at the calibration and at one frame of a few
other stream kinds."""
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
    try:
        calibration_and_other_streams(sensor)
    finally:
        sensor.Terminate()
        sensor.Disconnect()
    print(f"sensor {sensor.State.name}, {sensor.ConnectionState.name}")


def one_frame(stream):
    stream.Start()
    try:
        return stream.GetFrame()
    finally:
        stream.Stop()


def calibration_and_other_streams(sensor):
    calibration = zel.CalibrationData()
    sensor.GetCalibrationData(calibration, 0)
    print(f"calibration {calibration.Version!r}: sensors {list(calibration.Sensors)}, "
          f"baseline 0-1 {calibration.GetBaseline(0, 1)} m")

    stereo = one_frame(sensor.CreateStereoStream())
    left, right = np.asarray(stereo.LeftFrame), np.asarray(stereo.RightFrame)
    print(f"stereo frame {stereo.FrameIndex}: left {left.shape}, right {right.shape}")

    imu = one_frame(sensor.CreateImuStream())
    samples = {kind.name: (round(p.X, 2), round(p.Y, 2), round(p.Z, 2)) for kind, p in imu.SensorsData.items()}
    print(f"IMU frame {imu.FrameIndex}: {samples}, {imu.Temperature} C")

    cloud_stream = sensor.CreatePointCloudStream()
    cloud_stream.Init(zel.PointCloudS.EPointCloudRegistation.NoneRegistation)
    cloud = one_frame(cloud_stream)
    points = cloud.FloatData.reshape(-1, 3)  # a view over the frame's own memory
    print(f"point cloud frame {cloud.FrameIndex}: {cloud.NumOfPoints} points, first {points[0].tolist()}")

    slam_stream = sensor.CreateSlamStream()
    slam = one_frame(slam_stream)
    print(f"SLAM frame {slam.FrameIndex}: {slam.State.name}, pose row 0 {slam.Pose4x4BodyToWorld[:4]}, "
          f"map of {slam_stream.SlamMap.size} points")


def describe(frame, error=None):
    pixels = np.asarray(frame)
    status = "" if error is None else f", error {error.code.name}"
    print(f"  depth frame {frame.FrameIndex}: timestamp {frame.Timestamp}, valid {frame.Valid}, "
          f"score {frame.Score}, {pixels.shape[1]}x{pixels.shape[0]} {pixels.dtype}, "
          f"mean {pixels.mean():.1f}, max {pixels.max()}{status}")


if __name__ == "__main__":
    main()
