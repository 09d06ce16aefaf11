// The SDK's enumerations as Python enumerations: one table per enumeration with its Python name
// and its values in registration order, and the helpers that register an enumeration inside the
// class that holds it. An enumeration that belongs to no class of the interface is held by an
// empty class of its own (a scope class) that only serves as its namespace.
#pragma once

#include "BindingInternals.h"

#include "BindingTypes.h"
#include "ClassPy.h"
#include "ZelRecords.h"

namespace ZelPy
{
    namespace py = pybind11;

    // One table row: the member name shown in Python and the SDK enumerator it stands for. It is
    // an aggregate, so each table fills a constexpr array of rows by brace initialisation.
    template <typename E>
    struct EnumValue
    {
        // Passed verbatim to py::enum_::value and later copied onto the holder by export_values.
        // It must be unique within its table, because py::enum_ fails when a second member of the
        // same name is added.
        const char* name;
        // Typed as E itself, so a row naming an enumerator of a different enumeration type will
        // not compile in this table.
        E value;
    };

    // Specialised below for every SDK enumeration of the interface.
    template <typename E>
    struct EnumTable;

    // EImageFormat.EImageFormat
    template <>
    struct EnumTable<ZelDev::EImageFormat>
    {
        // Python name of the type, which BindEnum creates as an attribute of the holder.
        static constexpr const char* kName = "EImageFormat";
        // Rows are registered in this order, so __members__ lists UndefinedFormat first and RAW8
        // last; the order has no effect on the numeric values, which come from the SDK
        // enumerators.
        static constexpr EnumValue<ZelDev::EImageFormat> kValues[] = {
            {"UndefinedFormat", ZelDev::eImageFormatUndefinedFormat},
            {"DefaultFormat", ZelDev::eImageFormatDefaultFormat},
            {"Empty", ZelDev::eImageFormatEmpty},
            {"Depth", ZelDev::eImageFormatDepth},
            {"BGR", ZelDev::eImageFormatBGR},
            {"BGRA", ZelDev::eImageFormatBGRA},
            {"Disparity", ZelDev::eImageFormatDisparity},
            {"RGBA", ZelDev::eImageFormatRGBA},
            {"YUV422", ZelDev::eImageFormatYUV422},
            {"RGB", ZelDev::eImageFormatRGB},
            {"YVU422", ZelDev::eImageFormatYVU422},
            {"Y", ZelDev::eImageFormatY},
            {"BayerGRBG", ZelDev::eImageFormatBayerGRBG},
            {"BayerRGGB", ZelDev::eImageFormatBayerRGGB},
            {"BayerBGGR", ZelDev::eImageFormatBayerBGGR},
            {"BayerGBRG", ZelDev::eImageFormatBayerGBRG},
            {"SegmentationImage", ZelDev::eImageFormatSegmentationImage},
            {"Y10MSB", ZelDev::eImageFormatY10MSB},
            {"YUV_10B", ZelDev::eImageFormatYUV_10B},
            {"RAW8", ZelDev::eImageFormatRAW8},
        };
    };

    // EErrorCode.EErrorCode
    template <>
    struct EnumTable<ZelDev::EErrorCodeExt>
    {
        // The C++ type is EErrorCodeExt while the Python type is named EErrorCode; kName alone
        // decides what Python sees.
        static constexpr const char* kName = "EErrorCode";
        // Each Python name is the enumerator spelling with its leading e removed and, where the
        // enumerator has one, its trailing Exception removed, kept letter for letter otherwise;
        // eCropWidthShouldBe16multiplierException becomes CropWidthShouldBe16multiplier, while
        // eServiceNotInitaliazed has no suffix and becomes ServiceNotInitaliazed.
        static constexpr EnumValue<ZelDev::EErrorCodeExt> kValues[] = {
            {"OK", ZelDev::eOK},
            {"General", ZelDev::eGeneralException},
            {"Serialization", ZelDev::eSerializationException},
            {"Event", ZelDev::eEventException},
            {"SyncObject", ZelDev::eSyncObjectException},
            {"Thread", ZelDev::eThreadException},
            {"SharedMemory", ZelDev::eSharedMemoryException},
            {"BufferAllocation", ZelDev::eBufferAllocationException},
            {"ServiceNotFound", ZelDev::eServiceNotFoundException},
            {"IPC", ZelDev::eIPCException},
            {"FileOpen", ZelDev::eFileOpenException},
            {"ServiceFailure", ZelDev::eServiceFailureException},
            {"ServiceNotInitaliazed", ZelDev::eServiceNotInitaliazed},
            {"USBDisconnect", ZelDev::eUSBDisconnectException},
            {"USBConnect", ZelDev::eUSBConnectException},
            {"StreamDisconnected", ZelDev::eStreamDisconnectedException},
            {"ChannelIDInvalid", ZelDev::eChannelIDInvalidException},
            {"NegativeDisparityOffset", ZelDev::eNegativeDisparityOffsetException},
            {"NoMatchingFormat", ZelDev::eNoMatchingFormatException},
            {"UnexpectedInitParameter", ZelDev::eUnexpectedInitParameterException},
            {"WrongBootType", ZelDev::eWrongBootTypeException},
            {"MessageUnhandled", ZelDev::eMessageUnhandledException},
            {"ModuleReady", ZelDev::eModuleReadyException},
            {"ModuleNotReady", ZelDev::eModuleNotReadyException},
            {"MismatchBufferSize", ZelDev::eMismatchBufferSizeException},
            {"FWGeneralError", ZelDev::eFWGeneralErrorException},
            {"PasswordError", ZelDev::ePasswordErrorException},
            {"MapNotEmptyError", ZelDev::eMapNotEmptyErrorException},
            {"ModuleNotStarted", ZelDev::eModuleNotStartedException},
            {"NotSupportedByChipRevision", ZelDev::eNotSupportedByChipRevisionException},
            {"FailedToUnregister", ZelDev::eFailedToUnregisterException},
            {"FailedToCloseStream", ZelDev::eFailedToCloseStreamException},
            {"InvalidInterleavedType", ZelDev::eInvalidInterleavedTypeException},
            {"CropWidthShouldBe16multiplier", ZelDev::eCropWidthShouldBe16multiplierException},
            {"InvalidFrameFromService", ZelDev::eInvalidFrameFromService},
            {"InvalidChannelFormat", ZelDev::eInvalidChannelFormatException},
            {"SetChannelFormatNotSupported", ZelDev::eSetChannelFormatNotSupportedException},
            {"UnsupportedPlatform", ZelDev::eUnsupportedPlatformException},
            {"ConfidenceUnsupported", ZelDev::eConfidenceUnsupportedException},
            {"MisssingStorage", ZelDev::eMisssingStorageException},
            {"MisssingTable", ZelDev::eMisssingTableException},
            {"MisssingKey", ZelDev::eMisssingKeyException},
            {"Save", ZelDev::eSaveException},
            {"Init", ZelDev::eInitException},
            {"Finalize", ZelDev::eFinalizeException},
            {"Start", ZelDev::eStartException},
            {"Stop", ZelDev::eStopException},
            {"Acquisition", ZelDev::eAcquisitionException},
            {"ServiceState", ZelDev::eServiceStateException},
            {"WrongWorkMessageType", ZelDev::eWrongWorkMessageTypeException},
            {"FailedToLoadRegister", ZelDev::eFailedToLoadRegisterException},
            {"CantGetInfoFromBothSensors", ZelDev::eCantGetInfoFromBothSensorsException},
            {"FailedToWriteToSensorUVC", ZelDev::eFailedToWriteToSensorUVCException},
            {"FailedToLoadLUT", ZelDev::eFailedToLoadLUTException},
            {"FaileToRetrieveSensorID", ZelDev::eFaileToRetrieveSensorIDException},
            {"CevaRead", ZelDev::eCevaReadException},
            {"CevaLoad", ZelDev::eCevaLoadException},
            {"SetFWParams", ZelDev::eSetFWParamsException},
            {"GetFWParams", ZelDev::eGetFWParamsException},
            {"StartFWAlgorithm", ZelDev::eStartFWAlgorithmException},
            {"ReadRegister", ZelDev::eReadRegisterException},
            {"FPSMissMatchError", ZelDev::eFPSMissMatchErrorException},
            {"Failed2ConnectWithSensor", ZelDev::eFailed2ConnectWithSensorException},
            {"FailedBindNods", ZelDev::eFailedBindNodsException},
            {"CreateService", ZelDev::eCreateServiceException},
            {"CreateRegonizer", ZelDev::eCreateRegonizerException},
            {"SettingRegonizer", ZelDev::eSettingRegonizerException},
            {"InitRecognizer", ZelDev::eInitRecognizerException},
            {"CreateSearch", ZelDev::eCreateSearchException},
            {"SettingSearch", ZelDev::eSettingSearchException},
            {"Recognition", ZelDev::eRecognitionException},
            {"WaveFile", ZelDev::eWaveFileException},
            {"RecogSampleConvert", ZelDev::eRecogSampleConvertException},
            {"RecogPipe", ZelDev::eRecogPipeException},
            {"BadInjectionStream", ZelDev::eBadInjectionStreamException},
            {"Injection", ZelDev::eInjectionException},
            {"FailedWriteInjection", ZelDev::eFailedWriteInjectionException},
            {"EventWaitTimeout", ZelDev::eEventWaitTimeoutException},
            {"StreamWrongState", ZelDev::eStreamWrongStateException},
            {"RequestCanceled", ZelDev::eRequestCanceledException},
            {"InCalibrationMode", ZelDev::eInCalibrationModeException},
            {"InConfiguration", ZelDev::eInConfigurationException},
            {"HandsProcessing", ZelDev::eHandsProcessingException},
            {"HandsInitScene", ZelDev::eHandsInitSceneException},
            {"IllegalAGCValue", ZelDev::eIllegalAGCValueException},
            {"InCalibrationProcess", ZelDev::eInCalibrationProcessException},
            {"Clibaration", ZelDev::eClibarationException},
            {"CalibrationTooLong", ZelDev::eCalibrationTooLongException},
            {"NoAGCFilter", ZelDev::eNoAGCFilterException},
            {"AutoControl", ZelDev::eAutoControlException},
            {"AGCConfigFile", ZelDev::eAGCConfigFileException},
            {"MissingConfigFiles", ZelDev::eMissingConfigFilesException},
            {"FailedToInitLibrary", ZelDev::eFailedToInitLibraryException},
            {"Conversion", ZelDev::eConversionException},
            {"FrameAnalysis", ZelDev::eFrameAnalysisException},
            {"LibraryIsntInitialized", ZelDev::eLibraryIsntInitializedException},
            {"HeadAlgorithmFailed", ZelDev::eHeadAlgorithmFailedException},
            {"FRInit", ZelDev::eFRInitException},
            {"FRProcess", ZelDev::eFRProcessException},
            {"EnrollNotStarted", ZelDev::eEnrollNotStartedException},
            {"EnrollProcess", ZelDev::eEnrollProcessException},
            {"EnrollProcessError", ZelDev::eEnrollProcessErrorException},
            {"EnrollDirDoesntExist", ZelDev::eEnrollDirDoesntExistException},
            {"InterleaveMissMatch", ZelDev::eInterleaveMissMatchException},
            {"RecordingAlreadyStarted", ZelDev::eRecordingAlreadyStartedException},
            {"NoFilesToPlay", ZelDev::eNoFilesToPlayException},
            {"RcordingError", ZelDev::eRcordingErrorException},
            {"Compression", ZelDev::eCompressionException},
            {"Decompression", ZelDev::eDecompressionException},
            {"ReadFromFlash", ZelDev::eReadFromFlashException},
            {"WriteToFlash", ZelDev::eWriteToFlashException},
            {"GetFlashSize", ZelDev::eGetFlashSizeException},
            {"FlashNotEnoughSpace", ZelDev::eFlashNotEnoughSpaceException},
            {"CalibrationDataLoad", ZelDev::eCalibrationDataLoadException},
            {"WrongModelName", ZelDev::eWrongModelNameException},
            {"ChmodError", ZelDev::eChmodErrorException},
            {"DIModeIsNotSupported", ZelDev::eDIModeIsNotSupportedException},
            {"DIModeAndVideoMismatch", ZelDev::eDIModeAndVideoMismatchException},
            {"DIModeAlgorithmError", ZelDev::eDIModeAlgorithmErrorException},
            {"DepthFromCevaConfigFile", ZelDev::eDepthFromCevaConfigFileException},
            {"BadPointCloudFPS", ZelDev::eBadPointCloudFPSException},
            {"DroppedPointCloudFrame", ZelDev::eDroppedPointCloudFrameException},
            {"BadPointCloudDecimationFactor", ZelDev::eBadPointCloudDecimationFactorException},
            {"InformatioMapWithBlob", ZelDev::eInformatioMapWithBlobException},
            {"BlobNotSupported", ZelDev::eBlobNotSupportedException},
            {"BadPointCloudFromFW", ZelDev::eBadPointCloudFromFWException},
            {"StaticTemporalFilterAlreadyStarted", ZelDev::eStaticTemporalFilterAlreadyStartedException},
            {"NoSensorConfiguration", ZelDev::eNoSensorConfigurationException},
            {"NoWebCamOpticalData", ZelDev::eNoWebCamOpticalDataException},
            {"FailedLoadingZelModelsDB", ZelDev::eFailedLoadingZelModelsDBException},
            {"ModelNameNotFound", ZelDev::eModelNameNotFoundException},
            {"GetSensorParams", ZelDev::eGetSensorParamsException},
            {"UnexpectedNegativeBaseline", ZelDev::eUnexpectedNegativeBaselineException},
            {"InCalibrationModeCalibrationDataNotLoaded", ZelDev::eInCalibrationModeCalibrationDataNotLoadedException},
            {"InterleaveModeNotSupportedByChannel", ZelDev::eInterleaveModeNotSupportedByChannelException},
            {"FailedToGetIMUHeader", ZelDev::eFailedToGetIMUHeaderException},
            {"ZeroIMUChannels", ZelDev::eZeroIMUChannelsException},
            {"FailedToSetIMUFPS", ZelDev::eFailedToSetIMUFPSException},
            {"InfieldIMUAlgoIsNotSupported", ZelDev::eInfieldIMUAlgoIsNotSupportedException},
            {"RotationNotDetected", ZelDev::eRotationNotDetectedException},
            {"RestWindowTooSmall", ZelDev::eRestWindowTooSmallException},
            {"NotEnoughDataInCSV", ZelDev::eNotEnoughDataInCSVException},
            {"FTIsNotSupported", ZelDev::eFTIsNotSupportedException},
            {"ProcessingPaused", ZelDev::eProcessingPausedException},
            {"CnnFileOpenFailed", ZelDev::eCnnFileOpenFailedException},
            {"CnnAckReadFailed", ZelDev::eCnnAckReadFailedException},
            {"InitAILibraryFailed", ZelDev::eInitAILibraryFailedException},
            {"FaceRecognitionAI", ZelDev::eFaceRecognitionAIException},
            {"ObjectsDetectionAI", ZelDev::eObjectsDetectionAIException},
            {"CnnAttributesSize", ZelDev::eCnnAttributesSizeException},
            {"CnnStartFailed", ZelDev::eCnnStartFailedException},
            {"CnnStopFailed", ZelDev::eCnnStopFailedException},
            {"CnnReleaseNetworksFailed", ZelDev::eCnnReleaseNetworksFailedException},
            {"AlternateProjectorNotSupported", ZelDev::eAlternateProjectorNotSupportedException},
            {"SlamByAlgoRequiersInterleave", ZelDev::eSlamByAlgoRequiersInterleaveException},
        };
    };

    // ESensorModel.ESensorModel
    template <>
    struct EnumTable<ZelDev::ESensorModel>
    {
        // Sensor model names keep the underscores and capitals of the enumerators, minus the
        // eSensorModel prefix.
        static constexpr const char* kName = "ESensorModel";
        // The first row is named None, a Python keyword: ESensorModel.None is a syntax error, so
        // it is reached as getattr(ESensorModel, 'None') or ESensorModel.__members__['None'], and
        // the same holds for the copy export_values puts on the holder.
        static constexpr EnumValue<ZelDev::ESensorModel> kValues[] = {
            {"None", ZelDev::eSensorModelNone},
            {"AR_130_E", ZelDev::eSensorModelAR_130_E},
            {"AR_134_E", ZelDev::eSensorModelAR_134_E},
            {"AR_135_E", ZelDev::eSensorModelAR_135_E},
            {"AR_135X_E", ZelDev::eSensorModelAR_135X_E},
            {"AR_430_E", ZelDev::eSensorModelAR_430_E},
            {"AR_0234", ZelDev::eSensorModelAR_0234},
            {"APTINA_1040_E", ZelDev::eSensorModelAPTINA_1040_E},
            {"OV_7251_E", ZelDev::eSensorModelOV_7251_E},
            {"OV_2685_E", ZelDev::eSensorModelOV_2685_E},
            {"GC_2145_E", ZelDev::eSensorModelGC_2145_E},
            {"XC_9160_E", ZelDev::eSensorModelXC_9160_E},
            {"OV_9282_E", ZelDev::eSensorModelOV_9282_E},
            {"OV_5675_E", ZelDev::eSensorModelOV_5675_E},
            {"OV_8856_E", ZelDev::eSensorModelOV_8856_E},
            {"OV_4689_E", ZelDev::eSensorModelOV_4689_E},
            {"CGS_132_E", ZelDev::eSensorModelCGS_132_E},
            {"OV_9782_E", ZelDev::eSensorModelOV_9782_E},
            {"CGS_031_E", ZelDev::eSensorModelCGS_031_E},
            {"GENERIC_E", ZelDev::eSensorModelGENERIC_E},
            {"AUTO_DETECT_E", ZelDev::eSensorModelAUTO_DETECT_E},
        };
    };

    // EPointCloudFormat.EPointCloudFormat
    template <>
    struct EnumTable<ZelDev::EPointCloudFrameFormat>
    {
        // The C++ type is EPointCloudFrameFormat; the Python name drops Frame, and the rows drop
        // the ePointCloud prefix.
        static constexpr const char* kName = "EPointCloudFormat";
        // With three rows the Python enumeration has exactly three members; unlike EImageFormat
        // there is no undefined or default row here.
        static constexpr EnumValue<ZelDev::EPointCloudFrameFormat> kValues[] = {
            {"FloatPoints", ZelDev::ePointCloudFloatPoints},
            {"ShortPoints", ZelDev::ePointCloudShortPoints},
            {"FloatPointsRGB", ZelDev::ePointCloudFloatPointsRGB},
        };
    };

    // ESensorRole.ESensorRole
    template <>
    struct EnumTable<ZelDev::ESensorRole>
    {
        // ESensorRole has no unknown or default row; every member is one of the three roles.
        static constexpr const char* kName = "ESensorRole";
        static constexpr EnumValue<ZelDev::ESensorRole> kValues[] = {
            {"Left", ZelDev::eSensorRoleLeft},
            {"Right", ZelDev::eSensorRoleRight},
            {"Mono", ZelDev::eSensorRoleMono},
        };
    };

    // EChannelType.EChannelType
    template <>
    struct EnumTable<ZelDev::EChannelType>
    {
        // Unknown is the first row, so __members__ lists it before the five channel types that
        // follow.
        static constexpr const char* kName = "EChannelType";
        // Depth here belongs to EChannelType, a different C++ enumeration from the one behind
        // EImageFormat's Depth row, so the two Python members are separate objects even though
        // they share a name.
        static constexpr EnumValue<ZelDev::EChannelType> kValues[] = {
            {"Unknown", ZelDev::eChannelTypeUnknown},
            {"GeneralCamera", ZelDev::eChannelTypeGeneralCamera},
            {"Tracking", ZelDev::eChannelTypeTracking},
            {"Stereo", ZelDev::eChannelTypeStereo},
            {"Depth", ZelDev::eChannelTypeDepth},
            {"FeaturesTracking", ZelDev::eChannelTypeFeaturesTracking},
        };
    };

    // ESensorResolution.ESensorResolution
    template <>
    struct EnumTable<ZelDev::ESensorResolution>
    {
        // The rows come from enumerators named eSensorRes..., so the Python names are the part
        // after that prefix.
        static constexpr const char* kName = "ESensorResolution";
        static constexpr EnumValue<ZelDev::ESensorResolution> kValues[] = {
            {"Default", ZelDev::eSensorResDefault},
            {"Binning", ZelDev::eSensorResBinning},
            {"VerticalBinning", ZelDev::eSensorResVerticalBinning},
            {"Full", ZelDev::eSensorResFull},
        };
    };

    // EInterleaveMode.EInterleaveMode
    template <>
    struct EnumTable<ZelDev::EInterleaveMode>
    {
        static constexpr const char* kName = "EInterleaveMode";
        // Default is registered last and NotSupported first; Python member order follows these
        // rows, not any numeric order of the enumerators.
        static constexpr EnumValue<ZelDev::EInterleaveMode> kValues[] = {
            {"NotSupported", ZelDev::eInterleaveModeNotSupported},
            {"RightSensor", ZelDev::eInterleaveModeRightSensor},
            {"LeftSensor", ZelDev::eInterleaveModeLeftSensor},
            {"Interleave", ZelDev::eInterleaveModeInterleave},
            {"Default", ZelDev::eInterleaveModeDefault},
        };
    };

    // EInjectionType.EInjectionType
    template <>
    struct EnumTable<ZelDev::EInjectionType>
    {
        // These rows keep the Injection prefix in their Python names, so the members read
        // EInjectionType.InjectionNone and so on, unlike most tables here.
        static constexpr const char* kName = "EInjectionType";
        static constexpr EnumValue<ZelDev::EInjectionType> kValues[] = {
            {"InjectionNone", ZelDev::eInjectionNone},
            {"InjectionUserDefine", ZelDev::eInjectionUserDefine},
            {"Injection2KOPA", ZelDev::eInjection2KOPA},
        };
    };

    // CnnLoadParams.ENetworkEngineType
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnNetworkEngineType>
    {
        // The first of the CCnnLoadParams nested enumerations: each Python name drops the Cnn or
        // CNN that the C++ type name carries, so ECnnNetworkEngineType becomes ENetworkEngineType.
        static constexpr const char* kName = "ENetworkEngineType";
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnNetworkEngineType> kValues[] = {
            {"Ceva", ZelDev::CCnnLoadParams::eCeva},
            {"Synopsys", ZelDev::CCnnLoadParams::eSynopsys},
        };
    };

    // CnnLoadParams.EInputImageRawScale
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnInputImageRawScale>
    {
        static constexpr const char* kName = "EInputImageRawScale";
        // The member names say Row while the type name says Raw; both are taken as they stand in
        // C++.
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnInputImageRawScale> kValues[] = {
            {"RowScale1", ZelDev::CCnnLoadParams::eRowScale1},
            {"RowScale256", ZelDev::CCnnLoadParams::eRowScale256},
        };
    };

    // CnnLoadParams.EChannelSwap
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnChannelSwap>
    {
        // Two rows, NoSwap and Swap; as the type is nested in CCnnLoadParams, only kName decides
        // its Python name.
        static constexpr const char* kName = "EChannelSwap";
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnChannelSwap> kValues[] = {
            {"NoSwap", ZelDev::CCnnLoadParams::eNoSwap},
            {"Swap", ZelDev::CCnnLoadParams::eSwap},
        };
    };

    // CnnLoadParams.EResultsFormat
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnResultsFormat>
    {
        static constexpr const char* kName = "EResultsFormat";
        // FoatingPointQuery is registered with the enumerator's own spelling, eFoatingPointQuery
        // without the e, so Python code must use that exact name.
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnResultsFormat> kValues[] = {
            {"FixedPointQuery", ZelDev::CCnnLoadParams::eFixedPointQuery},
            {"FoatingPointQuery", ZelDev::CCnnLoadParams::eFoatingPointQuery},
        };
    };

    // CnnLoadParams.ENetType
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnNetType>
    {
        static constexpr const char* kName = "ENetType";
        // OtherCnn and YoloCnn keep the Cnn suffix that the type name loses.
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnNetType> kValues[] = {
            {"OtherCnn", ZelDev::CCnnLoadParams::eOtherCnn},
            {"YoloCnn", ZelDev::CCnnLoadParams::eYoloCnn},
        };
    };

    // CnnLoadParams.EBitAccuracy
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECNNBitAccuracy>
    {
        static constexpr const char* kName = "EBitAccuracy";
        // 8Bit and 16Bit begin with a digit, which cannot start a Python identifier; they are
        // reached with getattr(EBitAccuracy, '8Bit') or through __members__, and the same holds
        // for the copies export_values puts on the holder.
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECNNBitAccuracy> kValues[] = {
            {"8Bit", ZelDev::CCnnLoadParams::e8Bit},
            {"16Bit", ZelDev::CCnnLoadParams::e16Bit},
            {"Invalid", ZelDev::CCnnLoadParams::eInvalid},
        };
    };

    // CnnLoadParams.EProcessingFlags
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnProcessingFlags>
    {
        // BindEnum builds a plain py::enum_ without py::arithmetic, so these flags get no bitwise
        // operators in Python and each member stands for one value.
        static constexpr const char* kName = "EProcessingFlags";
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnProcessingFlags> kValues[] = {
            {"YoloV3PostProcess", ZelDev::CCnnLoadParams::eYoloV3PostProcess},
            {"Convert12BitTo888", ZelDev::CCnnLoadParams::eConvert12BitTo888},
            {"Convert12BitTo8", ZelDev::CCnnLoadParams::eConvert12BitTo8},
            {"Convert888BitsTo8", ZelDev::CCnnLoadParams::eConvert888BitsTo8},
            {"FaceSsdPPosrprocess", ZelDev::CCnnLoadParams::eFaceSsdPPosrprocess},
            {"FreeOnOnSwitch", ZelDev::CCnnLoadParams::eFreeOnOnSwitch},
            {"YolachPostprocess", ZelDev::CCnnLoadParams::eYolachPostprocess},
            {"SwapYuv", ZelDev::CCnnLoadParams::eSwapYuv},
            {"YoloV7Postprocess", ZelDev::CCnnLoadParams::eYoloV7Postprocess},
        };
    };

    // CnnLoadParams.ECnnVersion
    template <>
    struct EnumTable<ZelDev::CCnnLoadParams::ECnnVersion>
    {
        static constexpr const char* kName = "ECnnVersion";
        // Version names keep the enumerator suffixes such as 2017_ED1; VersionCurrent is a
        // separate member alongside the dated ones.
        static constexpr EnumValue<ZelDev::CCnnLoadParams::ECnnVersion> kValues[] = {
            {"Version2017_0", ZelDev::CCnnLoadParams::eVersion2017_0},
            {"Version2017_ED1", ZelDev::CCnnLoadParams::eVersion2017_ED1},
            {"Version2017_ED2", ZelDev::CCnnLoadParams::eVersion2017_ED2},
            {"Version2018_0", ZelDev::CCnnLoadParams::eVersion2018_0},
            {"Version2018_3", ZelDev::CCnnLoadParams::eVersion2018_3},
            {"VersionCurrent", ZelDev::CCnnLoadParams::eVersionCurrent},
        };
    };

    // EEntityVersion.EEntityVersionID
    template <>
    struct EnumTable<ZelDev::CEntityVersion::EEntitiesID>
    {
        // The C++ type is the nested CEntityVersion::EEntitiesID, exposed under the Python name
        // EEntityVersionID.
        static constexpr const char* kName = "EEntityVersionID";
        static constexpr EnumValue<ZelDev::CEntityVersion::EEntitiesID> kValues[] = {
            {"SerialNumber", ZelDev::CEntityVersion::eSerialNumber},
            {"ModelNumber", ZelDev::CEntityVersion::eModelNumber},
            {"PartNumber", ZelDev::CEntityVersion::ePartNumber},
            {"RevisionNumber", ZelDev::CEntityVersion::eRevisionNumber},
            {"MasterID", ZelDev::CEntityVersion::eMasterID},
            {"SlaveID", ZelDev::CEntityVersion::eSlaveID},
            {"FWVersion", ZelDev::CEntityVersion::eFWVersion},
            {"HWVersion", ZelDev::CEntityVersion::eHWVersion},
            {"Streams", ZelDev::CEntityVersion::eStreams},
            {"Services", ZelDev::CEntityVersion::eServices},
            {"HWRevision", ZelDev::CEntityVersion::eHWRevision},
            {"LastBurnTime", ZelDev::CEntityVersion::eLastBurnTime},
            {"BootfixTimestamp", ZelDev::CEntityVersion::eBootfixTimestamp},
            {"BootfixVersion", ZelDev::CEntityVersion::eBootfixVersion},
            {"BootID", ZelDev::CEntityVersion::eBootID},
            {"DualSensorsMaster", ZelDev::CEntityVersion::eDualSensorsMaster},
            {"ISPVersion", ZelDev::CEntityVersion::eISPVersion},
            {"CalibrationTemperature", ZelDev::CEntityVersion::eCalibrationTemperature},
            {"TriggerMode", ZelDev::CEntityVersion::eTriggerMode},
            {"CalibrationVersion", ZelDev::CEntityVersion::eCalibrationVersion},
            {"USBSpeed", ZelDev::CEntityVersion::eUSBSpeed},
            {"AudioFreq", ZelDev::CEntityVersion::eAudioFreq},
            {"CpuFreq", ZelDev::CEntityVersion::eCpuFreq},
            {"DdrFreq", ZelDev::CEntityVersion::eDdrFreq},
            {"DspFreq", ZelDev::CEntityVersion::eDspFreq},
            {"SysFreq", ZelDev::CEntityVersion::eSysFreq},
            {"Usb2Freq", ZelDev::CEntityVersion::eUsb2Freq},
            {"Usb3Freq", ZelDev::CEntityVersion::eUsb3Freq},
        };
    };

    // EStreamState.EStreamState
    template <>
    struct EnumTable<ZelDev::EStreamState>
    {
        static constexpr const char* kName = "EStreamState";
        // These four names also appear as rows of the ZelSensor EState table, but the two C++
        // types are distinct, so they become two separate Python enumerations.
        static constexpr EnumValue<ZelDev::EStreamState> kValues[] = {
            {"Uninitialized", ZelDev::eUninitialized},
            {"Initialized", ZelDev::eInitialized},
            {"Started", ZelDev::eStarted},
            {"SensorDisconnected", ZelDev::eSensorDisconnected},
        };
    };

    // EImageFormatFw.EImageFormatFw
    template <>
    struct EnumTable<ZelDev::FW_QXCFG_formatE>
    {
        // The C++ type is FW_QXCFG_formatE; the rows drop the eFwFormat prefix.
        static constexpr const char* kName = "EImageFormatFw";
        // NA and NofFormats are ordinary members here, so Python offers them alongside the
        // formats; nothing in BindEnum treats a final count-like row differently.
        static constexpr EnumValue<ZelDev::FW_QXCFG_formatE> kValues[] = {
            {"Gray16", ZelDev::eFwFormatGray16},
            {"Bayer16", ZelDev::eFwFormatBayer16},
            {"RGB888", ZelDev::eFwFormatRGB888},
            {"RGB666", ZelDev::eFwFormatRGB666},
            {"RGB565", ZelDev::eFwFormatRGB565},
            {"RGB555", ZelDev::eFwFormatRGB555},
            {"RGB444", ZelDev::eFwFormatRGB444},
            {"YUV420_8bit", ZelDev::eFwFormatYUV420_8bit},
            {"YUV420_8bitLegacy", ZelDev::eFwFormatYUV420_8bitLegacy},
            {"YUV420_10bit", ZelDev::eFwFormatYUV420_10bit},
            {"YUV222_8bit", ZelDev::eFwFormatYUV222_8bit},
            {"YUV222_10bit", ZelDev::eFwFormatYUV222_10bit},
            {"Raw6", ZelDev::eFwFormatRaw6},
            {"Raw7", ZelDev::eFwFormatRaw7},
            {"Raw8", ZelDev::eFwFormatRaw8},
            {"Raw10", ZelDev::eFwFormatRaw10},
            {"Raw12", ZelDev::eFwFormatRaw12},
            {"Raw14", ZelDev::eFwFormatRaw14},
            {"Gen8", ZelDev::eFwFormatGen8},
            {"Gen12", ZelDev::eFwFormatGen12},
            {"Gen16", ZelDev::eFwFormatGen16},
            {"Gen24", ZelDev::eFwFormatGen24},
            {"Gen32", ZelDev::eFwFormatGen32},
            {"Gen64", ZelDev::eFwFormatGen64},
            {"Gen96", ZelDev::eFwFormatGen96},
            {"Gen672", ZelDev::eFwFormatGen672},
            {"Depth", ZelDev::eFwFormatDepth},
            {"Disparity", ZelDev::eFwFormatDisparity},
            {"DisparityDebug", ZelDev::eFwFormatDisparityDebug},
            {"Histogram", ZelDev::eFwFormatHistogram},
            {"NA", ZelDev::eFwFormatNA},
            {"NofFormats", ZelDev::eFwFormatNofFormats},
        };
    };

    // EInterliveModeFw.EImageFormatFw
    template <>
    struct EnumTable<ZelDev::FW_QXCFG_interModeE>
    {
        static constexpr const char* kName = "EImageFormatFw";
        // As in the format table, Unknown and NofInterliveMode are bound as plain members, and
        // each name drops the eFwInterMode prefix.
        static constexpr EnumValue<ZelDev::FW_QXCFG_interModeE> kValues[] = {
            {"LineByLine", ZelDev::eFwInterModeLineByLine},
            {"PixelByPixel", ZelDev::eFwInterModePixelByPixel},
            {"FrameByFrame", ZelDev::eFwInterModeFrameByFrame},
            {"Unknown", ZelDev::eFwInterModeUnknown},
            {"NofInterliveMode", ZelDev::eFwInterModeNofInterliveMode},
        };
    };

    // ESlamSetMode.ESlamSetMode
    template <>
    struct EnumTable<ZelDev::Slam::ESetMode>
    {
        // The nested Slam::ESetMode gets the Python name ESlamSetMode, adding the Slam that the
        // C++ name leaves to its namespace.
        static constexpr const char* kName = "ESlamSetMode";
        static constexpr EnumValue<ZelDev::Slam::ESetMode> kValues[] = {
            {"DatabaseReset", ZelDev::Slam::eDatabaseReset},
            {"SetPoseFixed", ZelDev::Slam::eSetPoseFixed},
            {"SetPoseFixedCorrectGraph", ZelDev::Slam::eSetPoseFixedCorrectGraph},
            {"SetPoseNotFixed", ZelDev::Slam::eSetPoseNotFixed},
            {"SetPoseNotFixedCorrectGraph", ZelDev::Slam::eSetPoseNotFixedCorrectGraph},
        };
    };

    // PointCloudS.EPointCloudRegistation
    template <>
    struct EnumTable<ZelDev::EPointCloudRegistationType>
    {
        // EPointCloudRegistation is spelled as in the C++ type and enumerators, and Python callers
        // must use that spelling.
        static constexpr const char* kName = "EPointCloudRegistation";
        static constexpr EnumValue<ZelDev::EPointCloudRegistationType> kValues[] = {
            {"NoneRegistation", ZelDev::eNoneRegistation},
            {"RGBRegistation", ZelDev::eRGBRegistation},
        };
    };

    // DepthS.EOutputFormat
    template <>
    struct EnumTable<ZelDev::EDepthOutputFormat>
    {
        // kName must be unique within a holder but not across tables: pybind11 refuses to create a
        // second attribute of the same name on one scope, so this EOutputFormat, the ImageS one
        // and the StereoS one each need their own holder.
        static constexpr const char* kName = "EOutputFormat";
        // Row names here and in the EPostProcessing table below do not overlap (Default versus
        // DefaultPP, for instance), so exporting both into one holder leaves each name pointing at
        // a single member.
        static constexpr EnumValue<ZelDev::EDepthOutputFormat> kValues[] = {
            {"Default", ZelDev::eDepthOutputDefault},
            {"Raw", ZelDev::eDepthOutputRaw},
            {"BGRA", ZelDev::eDepthOutputBGRA},
            {"RGBA", ZelDev::eDepthOutputRGBA},
            {"Depth", ZelDev::eDepthOutputDepth},
            {"RGB", ZelDev::eDepthOutputRGB},
        };
    };

    // DepthS.EPostProcessing
    template <>
    struct EnumTable<ZelDev::EDepthPostProcessing>
    {
        // Python names drop the eDepthPP prefix, so eDepthPPDefaultPP becomes DefaultPP rather
        // than a second Default.
        static constexpr const char* kName = "EPostProcessing";
        static constexpr EnumValue<ZelDev::EDepthPostProcessing> kValues[] = {
            {"NoneProcessing", ZelDev::eDepthPPNoneProcessing},
            {"Registration", ZelDev::eDepthPPRegistration},
            {"Blob", ZelDev::eDepthPPBlob},
            {"Temporal", ZelDev::eDepthPPTemporal},
            {"OutlierRemove", ZelDev::eDepthPPOutlierRemove},
            {"HoleFill", ZelDev::eDepthPPHoleFill},
            {"StaticTemporal", ZelDev::eDepthPPStaticTemporal},
            {"DefaultPP", ZelDev::eDepthPPDefaultPP},
        };
    };

    // ImageS.EOutputFormat
    template <>
    struct EnumTable<ZelDev::EImageOutputFormat>
    {
        // The same Default, Raw, BGRA and RGBA names as the depth table plus BGR, but bound from
        // EImageOutputFormat, a different C++ type, so the two Python enumerations are separate.
        static constexpr const char* kName = "EOutputFormat";
        static constexpr EnumValue<ZelDev::EImageOutputFormat> kValues[] = {
            {"Default", ZelDev::eImageOutputDefault},
            {"Raw", ZelDev::eImageOutputRaw},
            {"BGRA", ZelDev::eImageOutputBGRA},
            {"RGBA", ZelDev::eImageOutputRGBA},
            {"BGR", ZelDev::eImageOutputBGR},
        };
    };

    // ImageS.EPostProcessing
    template <>
    struct EnumTable<ZelDev::EImagePostProcessing>
    {
        static constexpr const char* kName = "EPostProcessing";
        // Post-processing names drop eImagePP; like the depth pair, they share no name with the
        // ImageS output-format rows.
        static constexpr EnumValue<ZelDev::EImagePostProcessing> kValues[] = {
            {"NoneProcessing", ZelDev::eImagePPNoneProcessing},
            {"Registered", ZelDev::eImagePPRegistered},
            {"Undistorted", ZelDev::eImagePPUndistorted},
            {"GammaCorrect", ZelDev::eImagePPGammaCorrect},
        };
    };

    // StereoS.EOutputFormat
    template <>
    struct EnumTable<ZelDev::EStereoOutputFormat>
    {
        // Stereo output has only the four names that all three output-format tables share.
        static constexpr const char* kName = "EOutputFormat";
        static constexpr EnumValue<ZelDev::EStereoOutputFormat> kValues[] = {
            {"Default", ZelDev::eStereoOutputDefault},
            {"Raw", ZelDev::eStereoOutputRaw},
            {"BGRA", ZelDev::eStereoOutputBGRA},
            {"RGBA", ZelDev::eStereoOutputRGBA},
        };
    };

    // SlamF.ESlamState
    template <>
    struct EnumTable<ZelDev::ESlamState>
    {
        static constexpr const char* kName = "ESlamState";
        // ESlamState rows keep the enumerator spelling after the leading e, such as
        // NotSupporttedState.
        static constexpr EnumValue<ZelDev::ESlamState> kValues[] = {
            {"NotSupporttedState", ZelDev::eNotSupporttedState},
            {"TrackOK", ZelDev::eTrackOK},
            {"TrackLostNoReloc", ZelDev::eTrackLostNoReloc},
            {"TrackLostNumFeatures", ZelDev::eTrackLostNumFeatures},
            {"TrackLostNumStereoPairs", ZelDev::eTrackLostNumStereoPairs},
            {"TrackLostNumMatcher", ZelDev::eTrackLostNumMatcher},
            {"TrackLostNumInliners1", ZelDev::eTrackLostNumInliners1},
            {"TrackLostNumInliners2", ZelDev::eTrackLostNumInliners2},
            {"TrackLost", ZelDev::eTrackLost},
            {"RelocalizationSucceeded", ZelDev::eRelocalizationSucceeded},
            {"LoopClosed", ZelDev::eLoopClosed},
            {"ImuNoVisual", ZelDev::eImuNoVisual},
            {"SlamMapPointNotSync", ZelDev::eSlamMapPointNotSync},
            {"FrameUnexpectedError", ZelDev::eFrameUnexpectedError},
        };
    };

    // SlamF.ESlamInternalState
    template <>
    struct EnumTable<ZelDev::ESlamInternalState>
    {
        // The internal state is a separate enumeration from ESlamState, and its
        // NotSupporttedInternalState row differs in name from NotSupporttedState, so both can be
        // exported into one holder without a clash.
        static constexpr const char* kName = "ESlamInternalState";
        static constexpr EnumValue<ZelDev::ESlamInternalState> kValues[] = {
            {"NotSupporttedInternalState", ZelDev::eNotSupporttedInternalState},
            {"Keyframe", ZelDev::eKeyframe},
            {"InTrack", ZelDev::eInTrack},
            {"InRelocalization", ZelDev::eInRelocalization},
            {"InLoopClosing", ZelDev::eInLoopClosing},
            {"InLBA", ZelDev::eInLBA},
            {"UnexpectedInternalError", ZelDev::eUnexpectedInternalError},
        };
    };

    // SlamS.ECoordinateSystem
    template <>
    struct EnumTable<ZelDev::Slam::ECoordinateSystem>
    {
        // Slam::ECoordinateSystem is nested in the Slam namespace; Python sees only the kName
        // ECoordinateSystem under its holder.
        static constexpr const char* kName = "ECoordinateSystem";
        static constexpr EnumValue<ZelDev::Slam::ECoordinateSystem> kValues[] = {
            {"CalibratedCameraUserTransformation", ZelDev::Slam::eCalibratedCameraUserTransformation},
            {"VirtualCameraLeftCamera", ZelDev::Slam::eVirtualCameraLeftCamera},
            {"VirtualCameraRightCamera", ZelDev::Slam::eVirtualCameraRightCamera},
            {"VirtualCameraBaselineCenter", ZelDev::Slam::eVirtualCameraBaselineCenter},
        };
    };

    // FeaturesTrackingS.EOutputType
    template <>
    struct EnumTable<ZelDev::FeaturesTracking::EOutputType>
    {
        // This table and the CnnAppF one both use kName EOutputType for different C++ types, so
        // they too must be bound into different holders.
        static constexpr const char* kName = "EOutputType";
        static constexpr EnumValue<ZelDev::FeaturesTracking::EOutputType> kValues[] = {
            {"Raw", ZelDev::FeaturesTracking::eRaw},
            {"Parsed", ZelDev::FeaturesTracking::eParsed},
            {"Processed", ZelDev::FeaturesTracking::eProcessed},
        };
    };

    // ImuF.EImuType
    template <>
    struct EnumTable<ZelDev::EImuType>
    {
        // NumOfImuTypes is a member in Python like the three sensor kinds, so __members__ lists
        // four entries.
        static constexpr const char* kName = "EImuType";
        static constexpr EnumValue<ZelDev::EImuType> kValues[] = {
            {"Accelerometer", ZelDev::eAccelerometer},
            {"Gyroscope", ZelDev::eGyroscope},
            {"Magnetometer", ZelDev::eMagnetometer},
            {"NumOfImuTypes", ZelDev::eNumOfImuTypes},
        };
    };

    // CnnAppF.EOutputType
    template <>
    struct EnumTable<ZelDev::ECnnAppOutputType>
    {
        // Rows drop the eCnnApp prefix; ObjectDetectionYoloV3 and ObjectDetectionYoloV7 are
        // separate members beside plain ObjectDetection.
        static constexpr const char* kName = "EOutputType";
        static constexpr EnumValue<ZelDev::ECnnAppOutputType> kValues[] = {
            {"Unknown", ZelDev::eCnnAppUnknown},
            {"ObjectDetection", ZelDev::eCnnAppObjectDetection},
            {"Segmentation", ZelDev::eCnnAppSegmentation},
            {"Classification", ZelDev::eCnnAppClassification},
            {"FaceRecognition", ZelDev::eCnnAppFaceRecognition},
            {"ObjectDetectionYoloV3", ZelDev::eCnnAppObjectDetectionYoloV3},
            {"EnrollFace", ZelDev::eCnnAppEnrollFace},
            {"Yolact", ZelDev::eCnnAppYolact},
            {"ObjectDetectionYoloV7", ZelDev::eCnnAppObjectDetectionYoloV7},
        };
    };

    // CnnAppF.EFacePose
    template <>
    struct EnumTable<ZelDev::ECnnAppFacePose>
    {
        // The face-pose rows drop eFacePose; NonePose keeps its suffix, so unlike ESensorModel
        // this table has no member named None.
        static constexpr const char* kName = "EFacePose";
        static constexpr EnumValue<ZelDev::ECnnAppFacePose> kValues[] = {
            {"NonePose", ZelDev::eFacePoseNonePose},
            {"Left", ZelDev::eFacePoseLeft},
            {"Right", ZelDev::eFacePoseRight},
            {"Top", ZelDev::eFacePoseTop},
            {"Bottom", ZelDev::eFacePoseBottom},
            {"Center", ZelDev::eFacePoseCenter},
        };
    };

    // CalibrIntrinsicData.ECameraModel
    template <>
    struct EnumTable<ZelDev::ECameraModel>
    {
        // Camera model names keep the enumerator spelling after eCameraModel, such as FTanThetha
        // and FThethaExt.
        static constexpr const char* kName = "ECameraModel";
        static constexpr EnumValue<ZelDev::ECameraModel> kValues[] = {
            {"FTanThetha", ZelDev::eCameraModelFTanThetha},
            {"FThetha", ZelDev::eCameraModelFThetha},
            {"Spline", ZelDev::eCameraModelSpline},
            {"FThethaExt", ZelDev::eCameraModelFThethaExt},
            {"EquiDistance", ZelDev::eCameraModelEquiDistance},
        };
    };

    // ZelSensor.EState
    template <>
    struct EnumTable<ZelDev::ESensorState>
    {
        // ZelSensor's EState adds ServiceNotConnected to the four state names it shares with
        // EStreamState.
        static constexpr const char* kName = "EState";
        static constexpr EnumValue<ZelDev::ESensorState> kValues[] = {
            {"Uninitialized", ZelDev::eSensorStateUninitialized},
            {"Initialized", ZelDev::eSensorStateInitialized},
            {"Started", ZelDev::eSensorStateStarted},
            {"SensorDisconnected", ZelDev::eSensorStateSensorDisconnected},
            {"ServiceNotConnected", ZelDev::eSensorStateServiceNotConnected},
        };
    };

    // ZelSensor.ETemperatureType
    template <>
    struct EnumTable<ZelDev::ESensorTemperatureType>
    {
        // Two temperature sensors, bound as TemperatureSensor1 and TemperatureSensor2, the
        // enumerators' own names minus the e.
        static constexpr const char* kName = "ETemperatureType";
        static constexpr EnumValue<ZelDev::ESensorTemperatureType> kValues[] = {
            {"TemperatureSensor1", ZelDev::eTemperatureSensor1},
            {"TemperatureSensor2", ZelDev::eTemperatureSensor2},
        };
    };

    // ZelSensor.EConnectionState
    template <>
    struct EnumTable<ZelDev::EConnectionState>
    {
        // None of these connection-state names matches an EState row, so the two ZelSensor
        // enumerations can be exported into the same holder without one name pointing at two
        // members.
        static constexpr const char* kName = "EConnectionState";
        static constexpr EnumValue<ZelDev::EConnectionState> kValues[] = {
            {"UnknownConnection", ZelDev::eUnknownConnection},
            {"Connected", ZelDev::eConnected},
            {"Disconnected", ZelDev::eDisconnected},
            {"ServiceDisconnected", ZelDev::eServiceDisconnected},
        };
    };

    // ZelSensor.EProjectorLevel
    template <>
    struct EnumTable<ZelDev::EProjectorLevel>
    {
        // The projector levels keep the Projector prefix in each name, as do the EProjectors rows
        // below, and no row name repeats across the five ZelSensor tables.
        static constexpr const char* kName = "EProjectorLevel";
        static constexpr EnumValue<ZelDev::EProjectorLevel> kValues[] = {
            {"ProjectorOff", ZelDev::eProjectorOff},
            {"ProjectorLow", ZelDev::eProjectorLow},
            {"ProjectorHigh", ZelDev::eProjectorHigh},
        };
    };

    // ZelSensor.EProjectors
    template <>
    struct EnumTable<ZelDev::EProjectors>
    {
        // NumOfProjectors is registered as a third member alongside the two projector kinds.
        static constexpr const char* kName = "EProjectors";
        static constexpr EnumValue<ZelDev::EProjectors> kValues[] = {
            {"ProjectorPatterns", ZelDev::eProjectorPatterns},
            {"ProjectorFlood", ZelDev::eProjectorFlood},
            {"NumOfProjectors", ZelDev::eNumOfProjectors},
        };
    };

    // Registers the enumeration E inside `holder` (a class of the interface) under its Python
    // name, with its values in table order, and exports the values into `holder`.
    template <typename E>
    py::enum_<E> BindEnum(py::handle holder)
    {
        // Creates the Python type as an attribute of holder. The primary EnumTable is only
        // declared, so an E with no specialisation fails to compile here; pybind11 registers each
        // C++ type once, so a second BindEnum for the same E fails, as does a kName that holder
        // already uses.
        py::enum_<E> pyEnum(holder, EnumTable<E>::kName);
        // Called for E after its Python type exists and before any member is added to it.
        Internals::RefuseObjectsNeverConstructed<E>();
        // Range-for over the constexpr static array; since C++17 such a member is implicitly
        // inline, so this reference needs no out-of-class definition. A table with 3 rows adds 3
        // members in row order.
        for (const EnumValue<E>& entry : EnumTable<E>::kValues)
            pyEnum.value(entry.name, entry.value);
        // Copies every member onto holder as well, so with ESensorRole bound into a scope class S,
        // both S.ESensorRole.Left and S.Left name the same member; rows of several enumerations
        // exported into one holder share its attribute names.
        pyEnum.export_values();
        // Returned so a caller can add more to the type; BindEnums discards it.
        return pyEnum;
    }

    // Registers the enumerations E... inside `holder`, in their order.
    template <typename... E>
    void BindEnums(py::handle holder)
    {
        (BindEnum<E>(holder), ...);
    }

    // Registers the scope class Scope under `name` (no constructor, no member) and the
    // enumeration E inside it.
    template <typename Scope, typename E>
    ZelPy::Class<Scope> BindEnumScope(py::module_& m, const char* name)
    {
        // name is the scope class's Python name and is independent of E's kName, so a call with
        // name EImageFormat and E = ZelDev::EImageFormat gives m.EImageFormat.EImageFormat plus
        // exported members such as m.EImageFormat.Depth.
        ZelPy::Class<Scope> scope(m, name);
        // The enumeration goes into the new class, not the module, so its members are exported
        // onto the scope class only.
        BindEnum<E>(scope);
        return scope;
    }
}

// The scope classes.
struct CImageFormatPy {};
// Each scope is a separate empty struct so that every ZelPy::Class<Scope> built by BindEnumScope
// is for a type of its own; pybind11 registers any one C++ type only once.
struct CErrorCodePy {};
struct CSensorModelPy {};
struct CPointCloudFormatPy {};
struct CSensorRolePy {};
struct CChannelTypePy {};
struct CSensorResolutionPy {};
struct CInterleaveModePy {};
struct CInjectionTypePy {};
struct CStreamStatePy {};
struct CImageFormatFwPy {};
struct CInterliveModeFwPy {};
// Like every scope above, this struct carries no data; only its distinct C++ type matters for
// registration.
struct CESetModePy {};
