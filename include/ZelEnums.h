// Enumerations of the device SDK. All are plain enumerations over `int`.
//
// Enumerations that belong to a stream, frame, sensor or calibration class are declared here at
// namespace scope and named inside their class with a `using` alias (the class's comment says
// which), so that code which only needs the values does not depend on the class.
#pragma once

namespace ZelDev
{
    // Error codes of the SDK. 0 is success; the others lie in 0x05000000 to 0x05001770. A few
    // codes carry two names.
    enum EErrorCodeExt : int
    {
        // The only success code. Every other code has 0x05 in its top byte, and its low part, read
        // in decimal, falls into blocks: 0x01 to 0x26 form the first block, and later blocks start
        // at 200 (0xC8), 400 (0x190), 600 (0x258), and so on, up to 6000 (0x1770).
        eOK = 0x00000000,
        eGeneralException = 0x05000001,
        eSerializationException = 0x05000002,
        eEventException = 0x05000003,
        eSyncObjectException = 0x05000004,
        eThreadException = 0x05000005,
        eSharedMemoryException = 0x05000006,
        eBufferAllocationException = 0x05000007,
        eServiceNotFoundException = 0x05000008,
        eIPCException = 0x05000009,
        eFileOpenException = 0x0500000A,
        eServiceFailureException = 0x0500000B,
        eServiceNotInitaliazed = 0x0500000C,
        eUSBDisconnectException = 0x0500000D,
        eUSBConnectException = 0x0500000E,
        eStreamDisconnectedException = 0x0500000F,
        eChannelIDInvalidException = 0x05000010,
        eNegativeDisparityOffsetException = 0x05000011,
        eNoMatchingFormatException = 0x05000012,
        eUnexpectedInitParameterException = 0x05000013,
        eWrongBootTypeException = 0x05000014,
        eMessageUnhandledException = 0x05000015,
        eModuleReadyException = 0x05000016,
        eModuleNotReadyException = 0x05000017,
        eMismatchBufferSizeException = 0x05000018,
        eFWGeneralErrorException = 0x05000019,
        ePasswordErrorException = 0x0500001A,
        eMapNotEmptyErrorException = 0x0500001B,
        eModuleNotStartedException = 0x0500001C,
        eNotSupportedByChipRevisionException = 0x0500001D,
        eFailedToUnregisterException = 0x0500001E,
        eFailedToCloseStreamException = 0x0500001F,
        eInvalidInterleavedTypeException = 0x05000020,
        eCropWidthShouldBe16multiplierException = 0x05000021,
        eInvalidFrameFromService = 0x05000022,
        eInvalidChannelFormatException = 0x05000023,
        eSetChannelFormatNotSupportedException = 0x05000024,
        eUnsupportedPlatformException = 0x05000025,
        eConfidenceUnsupportedException = 0x05000026,
        eMisssingStorageException = 0x050000C8,
        eMisssingTableException = 0x050000C9,
        eMisssingKeyException = 0x050000CA,
        eSaveException = 0x050000CB,
        eInitException = 0x05000190,
        eFinalizeException = 0x05000191,
        eStartException = 0x05000192,
        eStopException = 0x05000193,
        eAcquisitionException = 0x05000194,
        eServiceStateException = 0x05000195,
        eWrongWorkMessageTypeException = 0x05000196,
        eFailedToLoadRegisterException = 0x05000197,
        eCantGetInfoFromBothSensorsException = 0x05000198,
        eFailedToWriteToSensorUVCException = 0x05000199,
        eFailedToLoadLUTException = 0x0500019A,
        eFaileToRetrieveSensorIDException = 0x0500019B,
        eCevaReadException = 0x0500019C,
        eCevaLoadException = 0x0500019D,
        eSetFWParamsException = 0x0500019E,
        eGetFWParamsException = 0x0500019F,
        eStartFWAlgorithmException = 0x050001A0,
        eReadRegisterException = 0x050001A1,
        eFPSMissMatchErrorException = 0x050001A2,
        // eFailed2ConnectWithSensorException and eFailedBindNodsException share 0x050001A3. A
        // switch can use only one of the two names as a case label, and a code cannot be mapped
        // back to a single name.
        eFailed2ConnectWithSensorException = 0x050001A3,
        eFailedBindNodsException = 0x050001A3,
        eCreateServiceException = 0x05000258,
        eCreateRegonizerException = 0x05000259,
        eSettingRegonizerException = 0x0500025A,
        eInitRecognizerException = 0x0500025B,
        eCreateSearchException = 0x0500025C,
        eSettingSearchException = 0x0500025D,
        eRecognitionException = 0x0500025E,
        eWaveFileException = 0x05000260,
        eRecogSampleConvertException = 0x05000261,
        eRecogPipeException = 0x05000262,
        eBadInjectionStreamException = 0x050002BC,
        eInjectionException = 0x050002BD,
        eFailedWriteInjectionException = 0x050002BE,
        eEventWaitTimeoutException = 0x050003E8,
        eStreamWrongStateException = 0x050003E9,
        eRequestCanceledException = 0x050003EA,
        eInCalibrationModeException = 0x0500044D,
        eInConfigurationException = 0x050004B1,
        eHandsProcessingException = 0x050004B2,
        eHandsInitSceneException = 0x050004B3,
        eIllegalAGCValueException = 0x05000515,
        eInCalibrationProcessException = 0x05000516,
        eClibarationException = 0x05000517,
        eCalibrationTooLongException = 0x05000518,
        eNoAGCFilterException = 0x05000519,
        eAutoControlException = 0x0500051A,
        eAGCConfigFileException = 0x0500051B,
        eMissingConfigFilesException = 0x05000579,
        eFailedToInitLibraryException = 0x0500057A,
        eConversionException = 0x0500057B,
        eFrameAnalysisException = 0x0500057C,
        eLibraryIsntInitializedException = 0x0500057D,
        eHeadAlgorithmFailedException = 0x050005DD,
        // eFRInitException shares 0x05000641 with eEnrollNotStartedException, and
        // eFRProcessException shares 0x05000642 with eEnrollProcessException, so these pairs
        // compare equal.
        eFRInitException = 0x05000641,
        eFRProcessException = 0x05000642,
        eEnrollNotStartedException = 0x05000641,
        eEnrollProcessException = 0x05000642,
        eEnrollProcessErrorException = 0x05000643,
        eEnrollDirDoesntExistException = 0x05000644,
        eInterleaveMissMatchException = 0x050006A5,
        eRecordingAlreadyStartedException = 0x05000709,
        eNoFilesToPlayException = 0x0500070A,
        eRcordingErrorException = 0x0500070B,
        eCompressionException = 0x0500076D,
        eDecompressionException = 0x0500076E,
        eReadFromFlashException = 0x0500076F,
        eWriteToFlashException = 0x05000770,
        eGetFlashSizeException = 0x05000771,
        eFlashNotEnoughSpaceException = 0x05000772,
        eCalibrationDataLoadException = 0x05000773,
        eWrongModelNameException = 0x05000774,
        eChmodErrorException = 0x05000775,
        eDIModeIsNotSupportedException = 0x050007D1,
        eDIModeAndVideoMismatchException = 0x050007D2,
        eDIModeAlgorithmErrorException = 0x050007D3,
        eDepthFromCevaConfigFileException = 0x050007D4,
        eBadPointCloudFPSException = 0x050007D5,
        eDroppedPointCloudFrameException = 0x050007D6,
        eBadPointCloudDecimationFactorException = 0x050007D7,
        eInformatioMapWithBlobException = 0x050007D8,
        eBlobNotSupportedException = 0x050007D9,
        eBadPointCloudFromFWException = 0x050007DA,
        eStaticTemporalFilterAlreadyStartedException = 0x050007DB,
        eNoSensorConfigurationException = 0x05000BB9,
        eNoWebCamOpticalDataException = 0x05000BBA,
        eFailedLoadingZelModelsDBException = 0x05000BBB,
        eModelNameNotFoundException = 0x05000BBC,
        eGetSensorParamsException = 0x05000BBD,
        eUnexpectedNegativeBaselineException = 0x05000BBE,
        eInCalibrationModeCalibrationDataNotLoadedException = 0x05000BBF,
        eInterleaveModeNotSupportedByChannelException = 0x05000BC0,
        eFailedToGetIMUHeaderException = 0x05000C1D,
        eZeroIMUChannelsException = 0x05000C1E,
        eFailedToSetIMUFPSException = 0x05000C1F,
        eInfieldIMUAlgoIsNotSupportedException = 0x05000C20,
        eRotationNotDetectedException = 0x05000C21,
        eRestWindowTooSmallException = 0x05000C22,
        eNotEnoughDataInCSVException = 0x05000C23,
        eFTIsNotSupportedException = 0x05000C81,
        // This block starts at low part 4000 exactly, not at 4001 as the 3001 and 3101 blocks do.
        eProcessingPausedException = 0x05000FA0,
        eCnnFileOpenFailedException = 0x05000FA1,
        eCnnAckReadFailedException = 0x05000FA2,
        eInitAILibraryFailedException = 0x05000FA3,
        eFaceRecognitionAIException = 0x05000FA4,
        eObjectsDetectionAIException = 0x05000FA5,
        eCnnAttributesSizeException = 0x05000FA6,
        eCnnStartFailedException = 0x05000FA7,
        eCnnStopFailedException = 0x05000FA8,
        eCnnReleaseNetworksFailedException = 0x05000FA9,
        eAlternateProjectorNotSupportedException = 0x05001388,
        // The highest code. The blocks leave wide gaps, so the values cannot index an array or be
        // walked in a loop.
        eSlamByAlgoRequiersInterleaveException = 0x05001770,
    };

    enum EImageFormat : int
    {
        // The two negative values and the gaps (5, 6, 8, 9 and others are unused) mean a format
        // cannot serve as an array index, and range checks must test the named values.
        eImageFormatUndefinedFormat = -2,
        eImageFormatDefaultFormat = -1,
        eImageFormatEmpty = 0,
        eImageFormatDepth = 1,
        eImageFormatBGR = 2,
        eImageFormatBGRA = 3,
        eImageFormatDisparity = 4,
        eImageFormatRGBA = 7,
        eImageFormatYUV422 = 10,
        eImageFormatRGB = 13,
        eImageFormatYVU422 = 15,
        eImageFormatY = 101,
        eImageFormatBayerGRBG = 104,
        eImageFormatBayerRGGB = 105,
        eImageFormatBayerBGGR = 106,
        eImageFormatBayerGBRG = 107,
        eImageFormatSegmentationImage = 111,
        eImageFormatY10MSB = 300,
        eImageFormatYUV_10B = 301,
        eImageFormatRAW8 = 302,
    };

    enum ESensorModel : int
    {
        // Several values do not match the digits in their names: AR_135X is 136, AR_430 is 137,
        // AR_0234 is 138 and CGS_031 is 25. The list is also not in ascending order. Map between
        // names and values only through the enumerators.
        eSensorModelNone = 0,
        eSensorModelAR_130_E = 130,
        eSensorModelAR_134_E = 134,
        eSensorModelAR_135_E = 135,
        eSensorModelAR_135X_E = 136,
        eSensorModelAR_430_E = 137,
        eSensorModelAR_0234 = 138,
        eSensorModelAPTINA_1040_E = 1040,
        eSensorModelOV_7251_E = 7251,
        eSensorModelOV_2685_E = 2685,
        eSensorModelGC_2145_E = 2145,
        eSensorModelXC_9160_E = 9160,
        eSensorModelOV_9282_E = 9282,
        eSensorModelOV_5675_E = 5675,
        eSensorModelOV_8856_E = 8856,
        eSensorModelOV_4689_E = 4689,
        eSensorModelCGS_132_E = 132,
        eSensorModelOV_9782_E = 9782,
        eSensorModelCGS_031_E = 25,
        // The two highest values, 9998 and 9999, sit apart from the real models.
        eSensorModelGENERIC_E = 9998,
        eSensorModelAUTO_DETECT_E = 9999,
    };

    // The point layout of a point-cloud frame (CPointCloudFrame::EFormat).
    enum EPointCloudFrameFormat : int
    {
        // Listed in CPointCloudFrame as EFormat; each value selects the element layout of the
        // frame's points.
        ePointCloudFloatPoints = 0,
        ePointCloudShortPoints = 1,
        ePointCloudFloatPointsRGB = 2,
    };

    enum ESensorRole : int
    {
        eSensorRoleLeft = 0,
        eSensorRoleRight = 1,
        eSensorRoleMono = 2,
    };

    enum EChannelType : int
    {
        eChannelTypeUnknown = 0,
        eChannelTypeGeneralCamera = 1,
        eChannelTypeTracking = 2,
        eChannelTypeStereo = 3,
        eChannelTypeDepth = 4,
        eChannelTypeFeaturesTracking = 5,
    };

    enum ESensorResolution : int
    {
        eSensorResDefault = 0,
        eSensorResBinning = 1,
        eSensorResVerticalBinning = 2,
        eSensorResFull = 3,
    };

    // eInterleaveModeDefault is 4, above the three concrete modes, and eInterleaveModeNotSupported
    // is 0, so a zero-filled value reads as not supported.
    enum EInterleaveMode : int
    {
        eInterleaveModeNotSupported = 0,
        eInterleaveModeRightSensor = 1,
        eInterleaveModeLeftSensor = 2,
        eInterleaveModeInterleave = 3,
        eInterleaveModeDefault = 4,
    };

    enum EInjectionType : int
    {
        eInjectionNone = 0,
        eInjectionUserDefine = 1,
        eInjection2KOPA = 2,
    };

    // Values 0 to 3 line up with ESensorState's first four, which adds
    // eSensorStateServiceNotConnected at 4.
    enum EStreamState : int
    {
        eUninitialized = 0,
        eInitialized = 1,
        eStarted = 2,
        eSensorDisconnected = 3,
    };

    // Image formats of the device firmware.
    enum FW_QXCFG_formatE : int
    {
        // The formats run without gaps from 0 to 30.
        eFwFormatGray16 = 0,
        eFwFormatBayer16 = 1,
        eFwFormatRGB888 = 2,
        eFwFormatRGB666 = 3,
        eFwFormatRGB565 = 4,
        eFwFormatRGB555 = 5,
        eFwFormatRGB444 = 6,
        eFwFormatYUV420_8bit = 7,
        eFwFormatYUV420_8bitLegacy = 8,
        eFwFormatYUV420_10bit = 9,
        eFwFormatYUV222_8bit = 10,
        eFwFormatYUV222_10bit = 11,
        eFwFormatRaw6 = 12,
        eFwFormatRaw7 = 13,
        eFwFormatRaw8 = 14,
        eFwFormatRaw10 = 15,
        eFwFormatRaw12 = 16,
        eFwFormatRaw14 = 17,
        eFwFormatGen8 = 18,
        eFwFormatGen12 = 19,
        eFwFormatGen16 = 20,
        eFwFormatGen24 = 21,
        eFwFormatGen32 = 22,
        eFwFormatGen64 = 23,
        eFwFormatGen96 = 24,
        eFwFormatGen672 = 25,
        eFwFormatDepth = 26,
        eFwFormatDisparity = 27,
        eFwFormatDisparityDebug = 28,
        eFwFormatHistogram = 29,
        eFwFormatNA = 30,
        // A count of the values above (31), not a format; it can size an array indexed by these
        // values.
        eFwFormatNofFormats = 31,
    };

    // Interleave modes of the device firmware.
    enum FW_QXCFG_interModeE : int
    {
        eFwInterModeLineByLine = 0,
        eFwInterModePixelByPixel = 1,
        eFwInterModeFrameByFrame = 2,
        eFwInterModeUnknown = 3,
        // A count, like eFwFormatNofFormats; eFwInterModeUnknown (3) is the last real value.
        eFwInterModeNofInterliveMode = 4,
    };

    // The registration of a point-cloud stream (CBasePointCloudStream::ERegistationType).
    enum EPointCloudRegistationType : int
    {
        // Used as CBasePointCloudStream::ERegistationType; 0 leaves the points unregistered.
        eNoneRegistation = 0,
        eRGBRegistation = 1,
    };

    // Output format of a depth stream (CDepthStream::EOutputFormat).
    enum EDepthOutputFormat : int
    {
        eDepthOutputDefault = 0,
        eDepthOutputRaw = 1,
        eDepthOutputBGRA = 2,
        eDepthOutputRGBA = 3,
        eDepthOutputDepth = 4,
        eDepthOutputRGB = 5,
    };

    // Post-processing of a depth stream, a bit set (CDepthStream::EPostProcessing).
    enum EDepthPostProcessing : int
    {
        // The non-zero values below 255 are single bits and combine with |. For example,
        // eDepthPPRegistration | eDepthPPTemporal is 1 | 4 = 5. Because this is a plain enum over
        // int, the result of | is an int and must be cast back to EDepthPostProcessing.
        eDepthPPNoneProcessing = 0,
        eDepthPPRegistration = 1,
        eDepthPPBlob = 2,
        eDepthPPTemporal = 4,
        eDepthPPOutlierRemove = 8,
        eDepthPPHoleFill = 16,
        eDepthPPStaticTemporal = 32,
        // 255 sets all eight low bits: the six flags above plus two that no value names, so
        // testing a bit against this value always succeeds.
        eDepthPPDefaultPP = 255,
    };

    // Output format of an image stream (CImageStream::EOutputFormat).
    enum EImageOutputFormat : int
    {
        eImageOutputDefault = 0,
        eImageOutputRaw = 1,
        eImageOutputBGRA = 2,
        eImageOutputRGBA = 3,
        eImageOutputBGR = 4,
    };

    // Post-processing of an image stream, a bit set (CImageStream::EPostProcessing).
    enum EImagePostProcessing : int
    {
        // Single bits that combine with |. All three together are 1 | 2 | 4 = 7, and the result is
        // an int until it is cast back.
        eImagePPNoneProcessing = 0,
        eImagePPRegistered = 1,
        eImagePPUndistorted = 2,
        eImagePPGammaCorrect = 4,
    };

    // Output format of a stereo stream (CStereoImageStream::EOutputFormat).
    enum EStereoOutputFormat : int
    {
        eStereoOutputDefault = 0,
        eStereoOutputRaw = 1,
        eStereoOutputBGRA = 2,
        eStereoOutputRGBA = 3,
    };

    // Tracking state of a SLAM frame, a bit set (CSlamFrame::ESlamState).
    enum ESlamState : int
    {
        // 0 means not supported. The flags are single bits from 1 to 1024, plus bit 30 for
        // eSlamMapPointNotSync.
        eNotSupporttedState = 0,
        eTrackOK = 1,
        eTrackLostNoReloc = 2,
        eTrackLostNumFeatures = 4,
        eTrackLostNumStereoPairs = 8,
        eTrackLostNumMatcher = 16,
        eTrackLostNumInliners1 = 32,
        eTrackLostNumInliners2 = 64,
        eTrackLost = 128,
        eRelocalizationSucceeded = 256,
        eLoopClosed = 512,
        eImuNoVisual = 1024,
        eSlamMapPointNotSync = 1073741824,
        // Written as -2147483647 - 1 so the expression stays of type int. The value is INT_MIN,
        // the sign bit alone, so a state with this flag set compares below zero.
        eFrameUnexpectedError = -2147483647 - 1,
    };

    // Internal state of a SLAM frame, a bit set (CSlamFrame::ESlamInternalState).
    enum ESlamInternalState : int
    {
        // Unlike ESlamState, this set starts its not-supported value at 1. It takes the lowest
        // bit, and the other states use bits 2 to 32.
        eNotSupporttedInternalState = 1,
        eKeyframe = 2,
        eInTrack = 4,
        eInRelocalization = 8,
        eInLoopClosing = 16,
        eInLBA = 32,
        // 63 is 1 | 2 | 4 | 8 | 16 | 32, every bit above. A mask test for any single state also
        // matches this error, so compare for equality with it first.
        eUnexpectedInternalError = 63,
    };

    enum EImuType : int
    {
        eAccelerometer = 0,
        eGyroscope = 1,
        eMagnetometer = 2,
        // A count of the three sensor kinds, usable as an array size indexed by EImuType.
        eNumOfImuTypes = 3,
    };

    // The result kind of a CNN application frame (CCnnAppFrame::EOutputType).
    enum ECnnAppOutputType : int
    {
        // -1 marks an unknown result, and the known kinds run from 0 to 7.
        eCnnAppUnknown = -1,
        eCnnAppObjectDetection = 0,
        eCnnAppSegmentation = 1,
        eCnnAppClassification = 2,
        eCnnAppFaceRecognition = 3,
        eCnnAppObjectDetectionYoloV3 = 4,
        eCnnAppEnrollFace = 5,
        eCnnAppYolact = 6,
        eCnnAppObjectDetectionYoloV7 = 7,
    };

    // The pose of a recognised face (CCnnAppFrame::EFacePose).
    enum ECnnAppFacePose : int
    {
        eFacePoseNonePose = 0,
        eFacePoseLeft = 1,
        eFacePoseRight = 2,
        eFacePoseTop = 3,
        eFacePoseBottom = 4,
        eFacePoseCenter = 5,
    };

    // The lens model of a camera's intrinsic calibration
    // (CCalibrationData::COneSensorData::CCameraData::CIntrinsicData::ECameraModel).
    enum ECameraModel : int
    {
        // The values are not in declaration order and not contiguous (0, 1, 7, 10, 31), so a model
        // cannot index an array.
        eCameraModelFTanThetha = 1,
        eCameraModelFThetha = 7,
        eCameraModelSpline = 0,
        eCameraModelFThethaExt = 10,
        eCameraModelEquiDistance = 31,
    };

    // Lifecycle state of a sensor (CZelSensor::ESensorState).
    enum ESensorState : int
    {
        eSensorStateUninitialized = 0,
        eSensorStateInitialized = 1,
        eSensorStateStarted = 2,
        eSensorStateSensorDisconnected = 3,
        eSensorStateServiceNotConnected = 4,
    };

    // The temperature sensors of a device (CZelSensor::ESensorTemperatureType).
    enum ESensorTemperatureType : int
    {
        eTemperatureSensor1 = 0,
        eTemperatureSensor2 = 1,
    };

    // eDisconnected is 5 and eServiceDisconnected is 4, declared in that reversed order. Values 2
    // and 3 are unused.
    enum EConnectionState : int
    {
        eUnknownConnection = 0,
        eConnected = 1,
        eDisconnected = 5,
        eServiceDisconnected = 4,
    };

    enum EProjectorLevel : int
    {
        eProjectorOff = 0,
        eProjectorLow = 1,
        eProjectorHigh = 2,
    };

    enum EProjectors : int
    {
        eProjectorPatterns = 0,
        eProjectorFlood = 1,
        // A count of the two projectors, usable as an array size indexed by EProjectors.
        eNumOfProjectors = 2,
    };
}

namespace ZelDev::Slam
{
    // Enumerators of a plain enum are placed in the enclosing namespace. These are therefore named
    // ZelDev::Slam::eDatabaseReset and so on, and they do not collide with names directly in
    // ZelDev.
    enum ESetMode : int
    {
        eDatabaseReset = 0,
        eSetPoseFixed = 1,
        eSetPoseFixedCorrectGraph = 2,
        eSetPoseNotFixed = 3,
        eSetPoseNotFixedCorrectGraph = 4,
    };

    // Values 1 to 3 all name a virtual-camera origin, and 0 names the calibrated camera with a
    // user transformation.
    enum ECoordinateSystem : int
    {
        eCalibratedCameraUserTransformation = 0,
        eVirtualCameraLeftCamera = 1,
        eVirtualCameraRightCamera = 2,
        eVirtualCameraBaselineCenter = 3,
    };
}

namespace ZelDev::FeaturesTracking
{
    // eRaw, eParsed and eProcessed live in ZelDev::FeaturesTracking. That keeps them apart from
    // similarly named enumerators elsewhere, such as eDepthOutputRaw.
    enum EOutputType : int
    {
        eRaw = 0,
        eParsed = 1,
        eProcessed = 2,
    };
}
