// Parameter and description records of the device SDK: plain values that are copied in and out
// of SDK operations. Their default values are the library's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ZelDefs.h"

namespace ZelDev
{
    // One image sensor of the device.
    class CSensorParams
    {
    public:
        // Default construction gives id 0, lens type -1, no model, the mono role and histogram
        // support on; these records fill CHwInformation::sensors when the sensor is initialised.
        CSensorParams(uint32_t id = 0, int32_t lensType = -1, ESensorModel model = eSensorModelNone,
                      ESensorRole role = eSensorRoleMono, bool supportHistogram = true);

        uint32_t Id;
        int32_t LensType;
        ESensorModel Model;
        ESensorRole Role;
        bool SupportHistogram;
        // Channel keys of the kind CHwInformation::channels uses, the channels this sensor feeds.
        std::vector<unsigned int> ConnectedChannels;
    };

    // The voxel filter of a point-cloud stream (CPointCloudStream::CVoxelFilterParams).
    class CVoxelFilterParams
    {
    public:
        // Copied in and out of a point-cloud stream as its voxel-filter setting.
        CVoxelFilterParams();

        uint32_t MaxDepth;
        uint32_t VoxelLeafSizeX;
        uint32_t VoxelLeafSizeY;
        uint32_t VoxelLeafSizeZ;
    };

    // The control settings of one channel.
    class CChannelControlParams
    {
    public:
        // Held per channel in CHwInformation::channels and passed, by channel key, to the form of
        // Start that takes control parameters, so edits made there before Start are what the
        // channel starts with. Default construction gives eSensorResDefault, an FPS with all 32
        // bits set and a chunk size of 0.
        CChannelControlParams(ESensorResolution sensorRes = eSensorResDefault, uint32_t fps = 0xFFFFFFFFu,
                              uint32_t chunkSize = 0);

        ESensorResolution SensorRes;
        uint32_t FPS;
        uint32_t ChunkSize;
        EInterleaveMode InterleaveMode;
        EImageFormat SelectedImageFormat;
        // The formats listed for the channel, next to the single SelectedImageFormat.
        std::vector<EImageFormat> AvailableImageFormats;
    };

    // One channel of the device.
    class CHwChannel
    {
    public:
        // One entry of CHwInformation::channels; the sensor and injector lists below use the key
        // types of that class's sensor and injector maps.
        CHwChannel(EChannelType type = eChannelTypeUnknown, uint32_t id = 0);

        EChannelType Type;
        uint32_t Id;
        CChannelControlParams ControlParams;
        std::vector<unsigned int> SensorsID;
        std::vector<std::string> InjectorsID;
    };

    // One injector of the device.
    class CInjectorParams
    {
    public:
        // One entry of CHwInformation::injectors, which is keyed by text.
        CInjectorParams();

        std::string StreamerName;
        std::vector<unsigned int> ConnectedChannels;
        uint32_t Reserved;
    };

    // The description of a neural network to load into the device.
    class CCnnLoadParams
    {
    public:
        // Also the type of CCnnFrame::EngineType, which tells which engine produced a result
        // frame.
        enum ECnnNetworkEngineType : int
        {
            eCeva = 0,
            eSynopsys = 1,
        };

        enum ECnnInputImageRawScale : int
        {
            eRowScale1 = 0,
            eRowScale256 = 1,
        };

        enum ECnnChannelSwap : int
        {
            eNoSwap = 0,
            eSwap = 1,
        };

        enum ECnnResultsFormat : int
        {
            eFixedPointQuery = 0,
            eFoatingPointQuery = 1,
        };

        enum ECnnNetType : int
        {
            eOtherCnn = 0,
            eYoloCnn = 1,
        };

        enum ECNNBitAccuracy : int
        {
            e8Bit = 0,
            e16Bit = 1,
            eInvalid = 2,
        };

        // The values are distinct powers of two, so they combine with bitwise OR into
        // ProcesssingFlags; for example, eYoloV3PostProcess | eSwapYuv gives 1 | 128 = 129.
        enum ECnnProcessingFlags : int
        {
            eYoloV3PostProcess = 1,
            eConvert12BitTo888 = 2,
            eConvert12BitTo8 = 4,
            eConvert888BitsTo8 = 8,
            eFaceSsdPPosrprocess = 16,
            eFreeOnOnSwitch = 32,
            eYolachPostprocess = 64,
            eSwapYuv = 128,
            eYoloV7Postprocess = 256,
        };

        // eVersionCurrent has the same value as eVersion2018_3 (20183), so a switch over
        // ECnnVersion cannot have a case for both.
        enum ECnnVersion : int
        {
            eVersion2017_0 = 20170,
            eVersion2017_ED1 = 20171,
            eVersion2017_ED2 = 20172,
            eVersion2018_0 = 20180,
            eVersion2018_3 = 20183,
            eVersionCurrent = 20183,
        };

        // Passed to LoadCnnNetworks, or to the Init forms that take one, which fill it with what
        // the device reports.
        CCnnLoadParams();

        std::string NetworkID;
        std::string NetworkFilename;
        ECnnNetworkEngineType CnnNetworkEngineType;
        ECnnInputImageRawScale CnnInputImageRawScale;
        ECnnChannelSwap CnnChannelSwap;
        ECnnResultsFormat CnnResultsFormat;
        ECnnNetType CnnNetType;
        ECNNBitAccuracy BitAccuracy;
        uint32_t DdrWorkspaceSize;
        uint32_t InternalWorkspaceSize;
        ECnnVersion Version;
        uint32_t PipeDepth;
        uint32_t ProcesssingFlags; // a bit set of ECnnProcessingFlags
    };

    // The automatic-exposure tuning of one sensor.
    class CAutoExposureParams
    {
    public:
        // Read and written per sensor and per projector through GetAutoExposureParams and
        // SetAutoExposureParams.
        CAutoExposureParams();

        uint32_t NSatMax;
        uint32_t GlSat;
        uint32_t MdMax;
        uint32_t MdMin;
        uint32_t ExposureStepResolution;
        uint32_t DeltaSatMax;
        uint32_t AggressiveStep;
        uint32_t NoActivationPeriod;
        uint32_t ExposureMax;
        uint32_t ExposureMin;
        uint32_t Debug;
        float SnrTarget;
        float SlopeWeight;
        uint32_t AlgVersion;
    };

    // A cropping window of a channel.
    class CCropParams
    {
    public:
        // Passed by channel to SetChannelCropping.
        CCropParams();

        uint32_t Width;
        uint32_t Height;
        uint32_t StartX;
        uint32_t StartY;
    };

    // The buffer and frame geometry of a channel.
    class CChannelDimensions
    {
    public:
        // Passed by channel to SetChannelDimensions.
        CChannelDimensions();

        uint32_t BufferWidth;
        uint32_t BufferHeight;
        uint32_t FrameStartX;
        uint32_t FrameStartY;
        uint32_t FrameWidth;
        uint32_t FrameHeight;
    };

    // The version of one entity of the device.
    class CEntityVersion
    {
    public:
        // The values run from 0 to 27 with no gaps; GetVersion fills a map keyed by this type with
        // one CEntityVersion per entity it reports.
        enum EEntitiesID : int
        {
            eSerialNumber = 0,
            eModelNumber = 1,
            ePartNumber = 2,
            eRevisionNumber = 3,
            eMasterID = 4,
            eSlaveID = 5,
            eFWVersion = 6,
            eHWVersion = 7,
            eStreams = 8,
            eServices = 9,
            eHWRevision = 10,
            eLastBurnTime = 11,
            eBootfixTimestamp = 12,
            eBootfixVersion = 13,
            eBootID = 14,
            eDualSensorsMaster = 15,
            eISPVersion = 16,
            eCalibrationTemperature = 17,
            eTriggerMode = 18,
            eCalibrationVersion = 19,
            eUSBSpeed = 20,
            eAudioFreq = 21,
            eCpuFreq = 22,
            eDdrFreq = 23,
            eDspFreq = 24,
            eSysFreq = 25,
            eUsb2Freq = 26,
            eUsb3Freq = 27,
        };

        CEntityVersion();

        // Repeats the key under which GetVersion stores the record.
        EEntitiesID ID;
        std::string Name;
        uint32_t VersionNum;
        std::string VersionName;
    };

    // Depth filter parameters.
    class CDisparityParams
    {
    public:
        CDisparityParams();

        // As uint8_t, each threshold holds only 0 to 255.
        uint8_t confidence_threshold_region1;
        uint8_t confidence_threshold_region2;
        uint32_t max_distance;
        uint32_t reserved;
        float depth_scale;
        float point_cloud_scale;
    };

    class CTemporalFilterParams
    {
    public:
        CTemporalFilterParams();

        uint32_t stable_threshold;
        uint32_t rapid_threshold;
    };

    class CStaticTemporalFilterParams
    {
    public:
        CStaticTemporalFilterParams();

        uint32_t filter_length;
        bool ball;
        uint32_t thread_num;
    };

    class COutlierRemoveParams
    {
    public:
        COutlierRemoveParams();

        float max_percent;
        uint32_t min_dist;
    };

    class CHoleFillFilterParams
    {
    public:
        CHoleFillFilterParams();

        uint32_t max_radius;
    };

    class CBlobFilterParams
    {
    public:
        CBlobFilterParams();

        uint32_t blob_mode;
        uint32_t blob_max_size;
        uint32_t blob_max_height;
        uint32_t blob_disparity_threshold;
        uint32_t blob_min_height;
    };

    // The description of an image written into a CNN stream.
    class CCnnImageDescriptor
    {
    public:
        // Describes an image written into a CNN stream.
        CCnnImageDescriptor();

        uint32_t Width;
        uint32_t Height;
        FW_QXCFG_formatE Format;
        uint32_t X;
        uint32_t Y;
        uint32_t Stride;
        uint32_t BufferHeight;
        uint32_t BitsPerPixel;
        uint32_t RealBitsMask;
        uint32_t NumInterleaveImages;
        FW_QXCFG_interModeE InterleaveMode;
    };

    // The tail header of one CNN result (CCnnFrame::CCnnTailHdr).
    class CCnnTailHdr
    {
    public:
        // Engine-specific fields, laid over the same bytes.
        union UCnnFields
        {
            class CCevaFields
            {
            public:
                CCevaFields();

                int32_t FracBits;
            };

            class CSynopsysFields
            {
            public:
                CSynopsysFields();

                float Scale;
                int32_t AllocCount;
                int32_t ValidCount;
                int32_t BboxScale;
                int32_t ConfidenceScale;
            };

            UCnnFields();

            CCevaFields Ceva;
            CSynopsysFields Synopsys;
        };

        // CCnnFrame::CCnnFrameHdr holds kMaxTails (30) of these, with a matching OffsetToBlob
        // entry for each.
        CCnnTailHdr();

        int32_t ElementSize;
        int32_t ElementCount;
        int32_t Width;
        int32_t Height;
        int32_t Inputs;
        UCnnFields CnnFields;
    };

    // The exposure of one sensor.
    class CExposureParams
    {
    public:
        // The value type of CPointCloudFrame::GetExposureParams, one per contributing sensor.
        CExposureParams();

        uint32_t ExposureTime;
        float DigitalGain;
        float AnalogGain;
    };

    // The region that the automatic sensor control looks at.
    class CSensorControlROIParams
    {
    public:
        CSensorControlROIParams();

        bool UseROI;
        CPoint2D TopLeft;
        CPoint2D BottomRight;
    };

    // The control settings of one sensor.
    class CSensorControlParams : public CExposureParams
    {
    public:
        // Derives from CExposureParams, so a CSensorControlParams can be used where exposure
        // parameters are expected; copying one into a plain CExposureParams keeps only the
        // exposure fields. Get/SetSensorControlParams work on it by sensor id.
        CSensorControlParams();

        bool AutoControl;
        CSensorControlROIParams ROIParams;
    };

    // A rectangular region of interest.
    class CROIParams
    {
    public:
        // A list of these goes to SetSensorHistogramsROI for one sensor.
        CROIParams();

        CPoint2D TopLeft;
        CPoint2D BottomRight;
    };

    // The device description handed to the sensor's initialisation.
    class CDeviceParams
    {
    public:
        // Passed to Init, which fills it with what the device reports. Default construction gives
        // eSensorResDefault and an FPS with all 32 bits set.
        CDeviceParams(ESensorResolution sensorRes = eSensorResDefault, uint32_t fps = 0xFFFFFFFFu);

        std::string GraphXmlPath;
        ESensorResolution SensorRes;
        uint32_t FPS;
        std::string ConfigPath;
        std::string UartPortName;
    };

    class CDeviceParamsExt : public CDeviceParams
    {
    public:
        // Not explicit, so a CDeviceParams converts implicitly to CDeviceParamsExt wherever one is
        // expected by value or const reference.
        CDeviceParamsExt(const CDeviceParams& base);

        bool SimulationMode;
        std::string SimulationInputFolder;
        std::string CalibrationDirName;
        EInjectionType InjectionType;
        bool IsCalibrationMode;
        std::string BootPath;
        std::string HwGraphXmlPath;
    };
}

namespace ZelDev::Slam
{
    // A pose to set on the SLAM stream: a 4 x 4 matrix, row after row.
    class CSetPose
    {
    public:
        // In PoseBodyToWorld, element (row r, column c) is at index r * 4 + c; for example, row 1
        // column 3 is at index 7.
        CSetPose();

        ESetMode Mode;
        std::array<float, 16> PoseBodyToWorld;
    };

    // The coordinate transformations of the SLAM stream, each a 4 x 4 matrix, row after row.
    class CTransformationsParams
    {
    public:
        // Each matrix uses the same row-major layout as CSetPose, so index r * 4 + c holds row r,
        // column c.
        CTransformationsParams();

        ECoordinateSystem CameraSystem;
        std::array<float, 16> CameraToModule;
        std::array<float, 16> ModuleToBody;
        std::array<float, 16> Body0ToWorld;
    };
}
