"""The public members that classes of the module hold themselves, in the order the module
registers them: the one list per class that the tests of each class compare with."""


def own_members(cls):
    """The public members that `cls` holds itself (not those it inherits), in registration order."""
    return [name for name in vars(cls) if not name.startswith("_")]


# The operations every stream class shares, in their order; the injection stream, which delivers
# no frames, has those of them that do not deal with frames.
STREAM = ["Init", "Start", "Stop", "Terminate", "SetFrameTimeout", "Record", "Snapshot", "State", "ChannelID",
          "GetFrame", "Register"]
FRAME_OPERATIONS = {"SetFrameTimeout", "Record", "Snapshot", "GetFrame", "Register"}
INJECTION_STREAM = [name for name in STREAM if name not in FRAME_OPERATIONS]

# Python class -> its own public members: the enumerations it holds with their exported values,
# the shared operations, then its own.
MEMBERS = {
    "DepthS": [
        "EOutputFormat", "Default", "Raw", "BGRA", "RGBA", "Depth", "RGB",
        "EPostProcessing", "NoneProcessing", "Registration", "Blob", "Temporal", "OutlierRemove", "HoleFill",
        "StaticTemporal", "DefaultPP",
        *STREAM,
        "SetCroppingROI", "DefaultPostProcessingMode", "StartMipi", "StopMipi", "BlobParams", "StaticTemporalParams",
        "HoleFillParams", "OutlierRemoveParams", "TemporalFilterParams", "DisparityParams",
    ],
    "ImageS": [
        "EOutputFormat", "Default", "Raw", "BGRA", "RGBA", "BGR",
        "EPostProcessing", "NoneProcessing", "Registered", "Undistorted", "GammaCorrect",
        *STREAM,
        "SetCroppingROI",
    ],
    "FeaturesTrackingS": [
        "EOutputType", "Raw", "Parsed", "Processed",
        *STREAM,
        "SetCroppingROI",
    ],
    "FeaturesTrackingF": [
        "ParsedData", "ProcessedData", "ImageWidth", "ImageHeight", "OutputType", "KeyPointNumber",
        "KeyPointNumberRight", "KeyPointNumberLeft", "Descriptor", "DescriptorSize",
    ],
    "ImuS": [*STREAM, "Temperature", "ImuParams"],
    "ImuF": [
        "EImuType", "Accelerometer", "Gyroscope", "Magnetometer", "NumOfImuTypes",
        "SensorsData", "GetSensorData", "SubIndexFrame", "Temperature",
    ],
    "InjectionS": [*INJECTION_STREAM, "InjectFrame"],
    "PointCloudS": [
        "EPointCloudRegistation", "NoneRegistation", "RGBRegistation",
        *STREAM,
        "PointCloudFPS", "DecimationFactor", "DisparityParams",
    ],
    "PointCloudF": [
        "FloatData", "ShortData", "NumOfPoints", "Format", "BufferSize", "BytesPerPoint", "ExposureParams",
        "BytesPerFormat",
    ],
}
