"""The SDK's enumerations as Python enumerations: names, numbers, order, export and behaviour."""
import pytest

import ZelStreamsPyth as zel

# Error codes in runs: a run's first name has the given code, each further name the next one.
ERROR_CODE_RUNS = [
    (0x0000000, ["OK"]),
    (0x5000001, [
        "General", "Serialization", "Event", "SyncObject", "Thread", "SharedMemory", "BufferAllocation",
        "ServiceNotFound", "IPC", "FileOpen", "ServiceFailure", "ServiceNotInitaliazed", "USBDisconnect",
        "USBConnect", "StreamDisconnected", "ChannelIDInvalid", "NegativeDisparityOffset",
        "NoMatchingFormat", "UnexpectedInitParameter", "WrongBootType", "MessageUnhandled", "ModuleReady",
        "ModuleNotReady", "MismatchBufferSize", "FWGeneralError", "PasswordError", "MapNotEmptyError",
        "ModuleNotStarted", "NotSupportedByChipRevision", "FailedToUnregister", "FailedToCloseStream",
        "InvalidInterleavedType", "CropWidthShouldBe16multiplier", "InvalidFrameFromService",
        "InvalidChannelFormat", "SetChannelFormatNotSupported", "UnsupportedPlatform",
        "ConfidenceUnsupported",
    ]),
    (0x50000C8, ["MisssingStorage", "MisssingTable", "MisssingKey", "Save"]),
    (0x5000190, [
        "Init", "Finalize", "Start", "Stop", "Acquisition", "ServiceState", "WrongWorkMessageType",
        "FailedToLoadRegister", "CantGetInfoFromBothSensors", "FailedToWriteToSensorUVC", "FailedToLoadLUT",
        "FaileToRetrieveSensorID", "CevaRead", "CevaLoad", "SetFWParams", "GetFWParams", "StartFWAlgorithm",
        "ReadRegister", "FPSMissMatchError", "Failed2ConnectWithSensor",
    ]),
    (0x50001A3, ["FailedBindNods"]),
    (0x5000258, [
        "CreateService", "CreateRegonizer", "SettingRegonizer", "InitRecognizer", "CreateSearch",
        "SettingSearch", "Recognition",
    ]),
    (0x5000260, ["WaveFile", "RecogSampleConvert", "RecogPipe"]),
    (0x50002BC, ["BadInjectionStream", "Injection", "FailedWriteInjection"]),
    (0x50003E8, ["EventWaitTimeout", "StreamWrongState", "RequestCanceled"]),
    (0x500044D, ["InCalibrationMode"]),
    (0x50004B1, ["InConfiguration", "HandsProcessing", "HandsInitScene"]),
    (0x5000515, [
        "IllegalAGCValue", "InCalibrationProcess", "Clibaration", "CalibrationTooLong", "NoAGCFilter",
        "AutoControl", "AGCConfigFile",
    ]),
    (0x5000579, [
        "MissingConfigFiles", "FailedToInitLibrary", "Conversion", "FrameAnalysis", "LibraryIsntInitialized",
    ]),
    (0x50005DD, ["HeadAlgorithmFailed"]),
    (0x5000641, ["FRInit", "FRProcess"]),
    (0x5000641, ["EnrollNotStarted", "EnrollProcess", "EnrollProcessError", "EnrollDirDoesntExist"]),
    (0x50006A5, ["InterleaveMissMatch"]),
    (0x5000709, ["RecordingAlreadyStarted", "NoFilesToPlay", "RcordingError"]),
    (0x500076D, [
        "Compression", "Decompression", "ReadFromFlash", "WriteToFlash", "GetFlashSize",
        "FlashNotEnoughSpace", "CalibrationDataLoad", "WrongModelName", "ChmodError",
    ]),
    (0x50007D1, [
        "DIModeIsNotSupported", "DIModeAndVideoMismatch", "DIModeAlgorithmError", "DepthFromCevaConfigFile",
        "BadPointCloudFPS", "DroppedPointCloudFrame", "BadPointCloudDecimationFactor",
        "InformatioMapWithBlob", "BlobNotSupported", "BadPointCloudFromFW",
        "StaticTemporalFilterAlreadyStarted",
    ]),
    (0x5000BB9, [
        "NoSensorConfiguration", "NoWebCamOpticalData", "FailedLoadingZelModelsDB", "ModelNameNotFound",
        "GetSensorParams", "UnexpectedNegativeBaseline", "InCalibrationModeCalibrationDataNotLoaded",
        "InterleaveModeNotSupportedByChannel",
    ]),
    (0x5000C1D, [
        "FailedToGetIMUHeader", "ZeroIMUChannels", "FailedToSetIMUFPS", "InfieldIMUAlgoIsNotSupported",
        "RotationNotDetected", "RestWindowTooSmall", "NotEnoughDataInCSV",
    ]),
    (0x5000C81, ["FTIsNotSupported"]),
    (0x5000FA0, [
        "ProcessingPaused", "CnnFileOpenFailed", "CnnAckReadFailed", "InitAILibraryFailed",
        "FaceRecognitionAI", "ObjectsDetectionAI", "CnnAttributesSize", "CnnStartFailed", "CnnStopFailed",
        "CnnReleaseNetworksFailed",
    ]),
    (0x5001388, ["AlternateProjectorNotSupported"]),
    (0x5001770, ["SlamByAlgoRequiersInterleave"]),
]


def error_codes():
    return [(name, first + i) for first, names in ERROR_CODE_RUNS for i, name in enumerate(names)]


# Every enumeration in registration order: holding class, Python name, values in registration order.
ENUMERATIONS = [
    ("EImageFormat", "EImageFormat", [
        ("UndefinedFormat", -2), ("DefaultFormat", -1), ("Empty", 0), ("Depth", 1), ("BGR", 2), ("BGRA", 3),
        ("Disparity", 4), ("RGBA", 7), ("YUV422", 10), ("RGB", 13), ("YVU422", 15), ("Y", 101),
        ("BayerGRBG", 104), ("BayerRGGB", 105), ("BayerBGGR", 106), ("BayerGBRG", 107),
        ("SegmentationImage", 111), ("Y10MSB", 300), ("YUV_10B", 301), ("RAW8", 302),
    ]),
    ("EErrorCode", "EErrorCode", error_codes()),
    ("ESensorModel", "ESensorModel", [
        ("None", 0), ("AR_130_E", 130), ("AR_134_E", 134), ("AR_135_E", 135), ("AR_135X_E", 136),
        ("AR_430_E", 137), ("AR_0234", 138), ("APTINA_1040_E", 1040), ("OV_7251_E", 7251),
        ("OV_2685_E", 2685), ("GC_2145_E", 2145), ("XC_9160_E", 9160), ("OV_9282_E", 9282),
        ("OV_5675_E", 5675), ("OV_8856_E", 8856), ("OV_4689_E", 4689), ("CGS_132_E", 132),
        ("OV_9782_E", 9782), ("CGS_031_E", 25), ("GENERIC_E", 9998), ("AUTO_DETECT_E", 9999),
    ]),
    ("EPointCloudFormat", "EPointCloudFormat", [
        ("FloatPoints", 0), ("ShortPoints", 1), ("FloatPointsRGB", 2),
    ]),
    ("ESensorRole", "ESensorRole", [("Left", 0), ("Right", 1), ("Mono", 2)]),
    ("EChannelType", "EChannelType", [
        ("Unknown", 0), ("GeneralCamera", 1), ("Tracking", 2), ("Stereo", 3), ("Depth", 4),
        ("FeaturesTracking", 5),
    ]),
    ("ESensorResolution", "ESensorResolution", [
        ("Default", 0), ("Binning", 1), ("VerticalBinning", 2), ("Full", 3),
    ]),
    ("EInterleaveMode", "EInterleaveMode", [
        ("NotSupported", 0), ("RightSensor", 1), ("LeftSensor", 2), ("Interleave", 3), ("Default", 4),
    ]),
    ("EInjectionType", "EInjectionType", [
        ("InjectionNone", 0), ("InjectionUserDefine", 1), ("Injection2KOPA", 2),
    ]),
    ("CnnLoadParams", "ENetworkEngineType", [("Ceva", 0), ("Synopsys", 1)]),
    ("CnnLoadParams", "EInputImageRawScale", [("RowScale1", 0), ("RowScale256", 1)]),
    ("CnnLoadParams", "EChannelSwap", [("NoSwap", 0), ("Swap", 1)]),
    ("CnnLoadParams", "EResultsFormat", [("FixedPointQuery", 0), ("FoatingPointQuery", 1)]),
    ("CnnLoadParams", "ENetType", [("OtherCnn", 0), ("YoloCnn", 1)]),
    ("CnnLoadParams", "EBitAccuracy", [("8Bit", 0), ("16Bit", 1), ("Invalid", 2)]),
    ("CnnLoadParams", "EProcessingFlags", [
        ("YoloV3PostProcess", 1), ("Convert12BitTo888", 2), ("Convert12BitTo8", 4), ("Convert888BitsTo8", 8),
        ("FaceSsdPPosrprocess", 16), ("FreeOnOnSwitch", 32), ("YolachPostprocess", 64), ("SwapYuv", 128),
        ("YoloV7Postprocess", 256),
    ]),
    ("CnnLoadParams", "ECnnVersion", [
        ("Version2017_0", 20170), ("Version2017_ED1", 20171), ("Version2017_ED2", 20172),
        ("Version2018_0", 20180), ("Version2018_3", 20183), ("VersionCurrent", 20183),
    ]),
    ("EEntityVersion", "EEntityVersionID", [
        ("SerialNumber", 0), ("ModelNumber", 1), ("PartNumber", 2), ("RevisionNumber", 3), ("MasterID", 4),
        ("SlaveID", 5), ("FWVersion", 6), ("HWVersion", 7), ("Streams", 8), ("Services", 9),
        ("HWRevision", 10), ("LastBurnTime", 11), ("BootfixTimestamp", 12), ("BootfixVersion", 13),
        ("BootID", 14), ("DualSensorsMaster", 15), ("ISPVersion", 16), ("CalibrationTemperature", 17),
        ("TriggerMode", 18), ("CalibrationVersion", 19), ("USBSpeed", 20), ("AudioFreq", 21),
        ("CpuFreq", 22), ("DdrFreq", 23), ("DspFreq", 24), ("SysFreq", 25), ("Usb2Freq", 26),
        ("Usb3Freq", 27),
    ]),
    ("EStreamState", "EStreamState", [
        ("Uninitialized", 0), ("Initialized", 1), ("Started", 2), ("SensorDisconnected", 3),
    ]),
    ("EImageFormatFw", "EImageFormatFw", [
        ("Gray16", 0), ("Bayer16", 1), ("RGB888", 2), ("RGB666", 3), ("RGB565", 4), ("RGB555", 5),
        ("RGB444", 6), ("YUV420_8bit", 7), ("YUV420_8bitLegacy", 8), ("YUV420_10bit", 9),
        ("YUV222_8bit", 10), ("YUV222_10bit", 11), ("Raw6", 12), ("Raw7", 13), ("Raw8", 14), ("Raw10", 15),
        ("Raw12", 16), ("Raw14", 17), ("Gen8", 18), ("Gen12", 19), ("Gen16", 20), ("Gen24", 21),
        ("Gen32", 22), ("Gen64", 23), ("Gen96", 24), ("Gen672", 25), ("Depth", 26), ("Disparity", 27),
        ("DisparityDebug", 28), ("Histogram", 29), ("NA", 30), ("NofFormats", 31),
    ]),
    ("EInterliveModeFw", "EImageFormatFw", [
        ("LineByLine", 0), ("PixelByPixel", 1), ("FrameByFrame", 2), ("Unknown", 3), ("NofInterliveMode", 4),
    ]),
    ("ESlamSetMode", "ESlamSetMode", [
        ("DatabaseReset", 0), ("SetPoseFixed", 1), ("SetPoseFixedCorrectGraph", 2), ("SetPoseNotFixed", 3),
        ("SetPoseNotFixedCorrectGraph", 4),
    ]),
    ("PointCloudS", "EPointCloudRegistation", [("NoneRegistation", 0), ("RGBRegistation", 1)]),
    ("DepthS", "EOutputFormat", [
        ("Default", 0), ("Raw", 1), ("BGRA", 2), ("RGBA", 3), ("Depth", 4), ("RGB", 5),
    ]),
    ("DepthS", "EPostProcessing", [
        ("NoneProcessing", 0), ("Registration", 1), ("Blob", 2), ("Temporal", 4), ("OutlierRemove", 8),
        ("HoleFill", 16), ("StaticTemporal", 32), ("DefaultPP", 255),
    ]),
    ("ImageS", "EOutputFormat", [("Default", 0), ("Raw", 1), ("BGRA", 2), ("RGBA", 3), ("BGR", 4)]),
    ("ImageS", "EPostProcessing", [
        ("NoneProcessing", 0), ("Registered", 1), ("Undistorted", 2), ("GammaCorrect", 4),
    ]),
    ("StereoS", "EOutputFormat", [("Default", 0), ("Raw", 1), ("BGRA", 2), ("RGBA", 3)]),
    ("SlamF", "ESlamState", [
        ("NotSupporttedState", 0), ("TrackOK", 1), ("TrackLostNoReloc", 2), ("TrackLostNumFeatures", 4),
        ("TrackLostNumStereoPairs", 8), ("TrackLostNumMatcher", 16), ("TrackLostNumInliners1", 32),
        ("TrackLostNumInliners2", 64), ("TrackLost", 128), ("RelocalizationSucceeded", 256),
        ("LoopClosed", 512), ("ImuNoVisual", 1024), ("SlamMapPointNotSync", 1073741824),
        ("FrameUnexpectedError", -2147483648),
    ]),
    ("SlamF", "ESlamInternalState", [
        ("NotSupporttedInternalState", 1), ("Keyframe", 2), ("InTrack", 4), ("InRelocalization", 8),
        ("InLoopClosing", 16), ("InLBA", 32), ("UnexpectedInternalError", 63),
    ]),
    ("SlamS", "ECoordinateSystem", [
        ("CalibratedCameraUserTransformation", 0), ("VirtualCameraLeftCamera", 1),
        ("VirtualCameraRightCamera", 2), ("VirtualCameraBaselineCenter", 3),
    ]),
    ("FeaturesTrackingS", "EOutputType", [("Raw", 0), ("Parsed", 1), ("Processed", 2)]),
    ("ImuF", "EImuType", [("Accelerometer", 0), ("Gyroscope", 1), ("Magnetometer", 2), ("NumOfImuTypes", 3)]),
    ("CnnAppF", "EOutputType", [
        ("Unknown", -1), ("ObjectDetection", 0), ("Segmentation", 1), ("Classification", 2),
        ("FaceRecognition", 3), ("ObjectDetectionYoloV3", 4), ("EnrollFace", 5), ("Yolact", 6),
        ("ObjectDetectionYoloV7", 7),
    ]),
    ("CnnAppF", "EFacePose", [
        ("NonePose", 0), ("Left", 1), ("Right", 2), ("Top", 3), ("Bottom", 4), ("Center", 5),
    ]),
    ("CalibrIntrinsicData", "ECameraModel", [
        ("FTanThetha", 1), ("FThetha", 7), ("Spline", 0), ("FThethaExt", 10), ("EquiDistance", 31),
    ]),
    ("ZelSensor", "EState", [
        ("Uninitialized", 0), ("Initialized", 1), ("Started", 2), ("SensorDisconnected", 3),
        ("ServiceNotConnected", 4),
    ]),
    ("ZelSensor", "ETemperatureType", [("TemperatureSensor1", 0), ("TemperatureSensor2", 1)]),
    ("ZelSensor", "EConnectionState", [
        ("UnknownConnection", 0), ("Connected", 1), ("Disconnected", 5), ("ServiceDisconnected", 4),
    ]),
    ("ZelSensor", "EProjectorLevel", [("ProjectorOff", 0), ("ProjectorLow", 1), ("ProjectorHigh", 2)]),
    ("ZelSensor", "EProjectors", [("ProjectorPatterns", 0), ("ProjectorFlood", 1), ("NumOfProjectors", 2)]),
]


# The enumerations that live in a class of their own.
SCOPE_CLASSES = [
    "EImageFormat", "EErrorCode", "ESensorModel", "EPointCloudFormat", "ESensorRole", "EChannelType",
    "ESensorResolution", "EInterleaveMode", "EInjectionType", "EStreamState", "EImageFormatFw",
    "EInterliveModeFw", "ESlamSetMode",
]

# Attributes of a holding class that a later registration of the class replaces (its properties).
REPLACED_BY_MEMBERS = {("CnnAppF", "Classification"), ("CnnAppF", "Segmentation")}


def holder_of(holder):
    """The holding class."""
    return getattr(zel, holder)


@pytest.mark.parametrize("holder, name, values", ENUMERATIONS, ids=[f"{h}.{n}" for h, n, _ in ENUMERATIONS])
def test_members_in_registration_order_and_exported(holder, name, values):
    cls = holder_of(holder)
    enum = getattr(cls, name)
    members = enum.__members__
    assert [(member, int(value)) for member, value in members.items()] == values
    for member, value in members.items():
        assert isinstance(value, enum)
        assert value.value == int(value)
        if (holder, member) not in REPLACED_BY_MEMBERS:
            assert getattr(cls, member) is value, member


@pytest.mark.parametrize(
    "holder, name, number, first_name, second_name",
    [
        ("EErrorCode", "EErrorCode", 0x50001A3, "Failed2ConnectWithSensor", "FailedBindNods"),
        ("EErrorCode", "EErrorCode", 0x5000641, "FRInit", "EnrollNotStarted"),
        ("EErrorCode", "EErrorCode", 0x5000642, "FRProcess", "EnrollProcess"),
        ("CnnLoadParams", "ECnnVersion", 20183, "Version2018_3", "VersionCurrent"),
    ],
)
def test_a_number_with_two_names_reports_the_first(holder, name, number, first_name, second_name):
    enum = getattr(holder_of(holder), name)
    assert enum(number).name == first_name
    assert enum.__members__[first_name] == enum.__members__[second_name]


@pytest.mark.parametrize("scope", SCOPE_CLASSES)
def test_scope_classes_cannot_be_created(scope):
    with pytest.raises(TypeError):
        getattr(zel, scope)()


def test_values_compare_with_numbers_but_do_not_order_or_combine():
    depth = zel.EImageFormat.Depth
    assert depth == 1 and depth != 2 and int(depth) == 1
    assert depth == zel.EImageFormat.EImageFormat(1)
    assert depth != zel.EImageFormat.BGR
    for operation in (lambda: depth < 2, lambda: depth | 2, lambda: depth & depth):
        with pytest.raises(TypeError):
            operation()
    # Flag-like enumerations are combined on their integers.
    flags = zel.CnnLoadParams.EProcessingFlags
    assert int(flags.SwapYuv) | int(flags.YoloV3PostProcess) == 129


def test_a_number_without_a_name_still_makes_a_value():
    value = zel.EErrorCode.EErrorCode(0x5001234)
    assert isinstance(value, zel.EErrorCode.EErrorCode) and int(value) == 0x5001234


def test_names_that_are_not_identifiers_are_reached_by_lookup():
    assert int(getattr(zel.ESensorModel, "None")) == 0
    assert int(getattr(zel.CnnLoadParams, "8Bit")) == 0 and int(getattr(zel.CnnLoadParams, "16Bit")) == 1
    assert zel.CnnLoadParams.EBitAccuracy.__members__["16Bit"] is getattr(zel.CnnLoadParams, "16Bit")


def test_the_two_firmware_enumerations_share_a_name_but_not_a_type():
    formats = zel.EImageFormatFw.EImageFormatFw
    modes = zel.EInterliveModeFw.EImageFormatFw
    assert formats is not modes
    assert "Gray16" in formats.__members__ and "LineByLine" in modes.__members__
    assert zel.EInterliveModeFw.LineByLine is modes.LineByLine
