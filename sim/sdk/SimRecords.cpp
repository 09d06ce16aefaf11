// Default values of the SDK's parameter records.
#include "ZelRecords.h"

namespace ZelDev
{
    namespace
    {
        // A 4x4 identity as 16 floats, with ones at indices 0, 5, 10 and 15. It is the starting
        // value of all three transforms in CTransformationsParams.
        constexpr std::array<float, 16> kIdentity4x4 = {1.0f, 0.0f, 0.0f, 0.0f, //
                                                       0.0f, 1.0f, 0.0f, 0.0f, //
                                                       0.0f, 0.0f, 1.0f, 0.0f, //
                                                       0.0f, 0.0f, 0.0f, 1.0f};
    }

    // Each of the five fields is taken straight from the argument of the same meaning, with no
    // checks.
    CSensorParams::CSensorParams(uint32_t id, int32_t lensType, ESensorModel model, ESensorRole role,
                                 bool supportHistogram)
        : Id(id), LensType(lensType), Model(model), Role(role), SupportHistogram(supportHistogram)
    {
    }

    // MaxDepth starts at 10000 and the three leaf sizes at 0.
    CVoxelFilterParams::CVoxelFilterParams() : MaxDepth(10000), VoxelLeafSizeX(0), VoxelLeafSizeY(0), VoxelLeafSizeZ(0)
    {
    }

    // Only resolution, frame rate and chunk size come from the caller; InterleaveMode and
    // SelectedImageFormat always start at their default enumerators.
    CChannelControlParams::CChannelControlParams(ESensorResolution sensorRes, uint32_t fps, uint32_t chunkSize)
        : SensorRes(sensorRes), FPS(fps), ChunkSize(chunkSize), InterleaveMode(eInterleaveModeDefault),
          SelectedImageFormat(eImageFormatDefaultFormat)
    {
    }

    CHwChannel::CHwChannel(EChannelType type, uint32_t id) : Type(type), Id(id) {}

    CInjectorParams::CInjectorParams() : Reserved(0) {}

    // Every one of the eleven fields gets a fixed value here, whatever the caller later needs.
    CCnnLoadParams::CCnnLoadParams()
        : CnnNetworkEngineType(eSynopsys), CnnInputImageRawScale(eRowScale1), CnnChannelSwap(eNoSwap),
          CnnResultsFormat(eFixedPointQuery), CnnNetType(eOtherCnn), BitAccuracy(e16Bit), DdrWorkspaceSize(70000000),
          InternalWorkspaceSize(100000), Version(eVersion2018_3), PipeDepth(1), ProcesssingFlags(0)
    {
    }

    // All counters and limits start at 0, and the two float weights at 0.0.
    CAutoExposureParams::CAutoExposureParams()
        : NSatMax(0), GlSat(0), MdMax(0), MdMin(0), ExposureStepResolution(0), DeltaSatMax(0), AggressiveStep(0),
          NoActivationPeriod(0), ExposureMax(0), ExposureMin(0), Debug(0), SnrTarget(0.0f), SlopeWeight(0.0f),
          AlgVersion(0)
    {
    }

    CCropParams::CCropParams() : Width(0), Height(0), StartX(0), StartY(0) {}

    CChannelDimensions::CChannelDimensions()
        : BufferWidth(0), BufferHeight(0), FrameStartX(0), FrameStartY(0), FrameWidth(0), FrameHeight(0)
    {
    }

    CEntityVersion::CEntityVersion() : ID(eSerialNumber), VersionNum(0) {}

    // max_distance starts at the largest uint32_t value, depth_scale at 1.0 and point_cloud_scale
    // at 0.001.
    CDisparityParams::CDisparityParams()
        : confidence_threshold_region1(0), confidence_threshold_region2(0), max_distance(0xFFFFFFFFu), reserved(0),
          depth_scale(1.0f), point_cloud_scale(0.001f)
    {
    }

    // These defaults set stable_threshold to 50 and rapid_threshold to 500.
    CTemporalFilterParams::CTemporalFilterParams() : stable_threshold(50), rapid_threshold(500) {}

    // filter_length starts at 8, ball off and thread_num at 1.
    CStaticTemporalFilterParams::CStaticTemporalFilterParams() : filter_length(8), ball(false), thread_num(1) {}

    COutlierRemoveParams::COutlierRemoveParams() : max_percent(0.05f), min_dist(50) {}

    CHoleFillFilterParams::CHoleFillFilterParams() : max_radius(25) {}

    // blob_mode starts at 4, and the remaining four fields at the sizes and heights shown.
    CBlobFilterParams::CBlobFilterParams()
        : blob_mode(4), blob_max_size(2500), blob_max_height(300), blob_disparity_threshold(0), blob_min_height(1)
    {
    }

    // Sizes and positions start at 0; Format and InterleaveMode start at the gray16 and
    // line-by-line enumerators.
    CCnnImageDescriptor::CCnnImageDescriptor()
        : Width(0), Height(0), Format(eFwFormatGray16), X(0), Y(0), Stride(0), BufferHeight(0), BitsPerPixel(0),
          RealBitsMask(0), NumInterleaveImages(0), InterleaveMode(eFwInterModeLineByLine)
    {
    }

    // Only FracBits is set; the Synopsys member of the union is the one the union's constructor
    // initialises.
    CCnnTailHdr::UCnnFields::CCevaFields::CCevaFields() : FracBits(0) {}

    CCnnTailHdr::UCnnFields::CSynopsysFields::CSynopsysFields()
        : Scale(0.0f), AllocCount(0), ValidCount(0), BboxScale(0), ConfidenceScale(0)
    {
    }

    // The larger member covers every byte of the union.
    CCnnTailHdr::UCnnFields::UCnnFields() : Synopsys() {}

    // Every size and count field starts at 0; the union member is built by its own constructor.
    CCnnTailHdr::CCnnTailHdr() : ElementSize(0), ElementCount(0), Width(0), Height(0), Inputs(0) {}

    CExposureParams::CExposureParams() : ExposureTime(0), DigitalGain(0.0f), AnalogGain(0.0f) {}

    CSensorControlROIParams::CSensorControlROIParams() : UseROI(false) {}

    CSensorControlParams::CSensorControlParams() : AutoControl(false) {}

    // Defaulted, so members get only the initialisers their class declares.
    CROIParams::CROIParams() = default;

    CDeviceParams::CDeviceParams(ESensorResolution sensorRes, uint32_t fps) : SensorRes(sensorRes), FPS(fps) {}

    // All of base is copied first; the three extension fields then start as simulation off, no
    // injection and not in calibration mode.
    CDeviceParamsExt::CDeviceParamsExt(const CDeviceParams& base)
        : CDeviceParams(base), SimulationMode(false), InjectionType(eInjectionNone), IsCalibrationMode(false)
    {
    }
}

namespace ZelDev::Slam
{
    // PoseBodyToWorld{} value-initialises the pose, so every element starts at zero, and Mode
    // starts as not fixed.
    CSetPose::CSetPose() : Mode(eSetPoseNotFixed), PoseBodyToWorld{} {}

    // All three transforms start as the identity, and the camera system starts as the left camera.
    CTransformationsParams::CTransformationsParams()
        : CameraSystem(eVirtualCameraLeftCamera), CameraToModule(kIdentity4x4), ModuleToBody(kIdentity4x4),
          Body0ToWorld(kIdentity4x4)
    {
    }
}
