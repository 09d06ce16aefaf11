// The stand-in's point-cloud streams and their frames.
//
// A point of format 0 "FloatPoints" takes 12 bytes (x, y, z floats), of format 1 "ShortPoints"
// 6 bytes (three 16-bit integers), of format 2 "FloatPointsRGB" 16 bytes (x, y, z floats and the
// colour); BytesPerFormat gives 0 for any other number. A frame reports BytesPerPoint() as the
// size of its format unless a test says otherwise.
//
// Frame n of a point-cloud stream holds 100 points of format 0 in a buffer of exactly
// points * BytesPerFormat(format) bytes. Its items (16-bit signed integers for format 1,
// floats otherwise) hold n + i at item position i (16-bit items wrap). Its exposure
// parameters are {0: (1000 + n, 1.5, 2), 1: (2000 + n, 1.25, 2.5)} as (ExposureTime,
// DigitalGain, AnalogGain).
//
// Settings (ZelSim values), read for each frame:
//   "pointcloud.points"           number of points (default 100)
//   "pointcloud.format"           format number (default 0)
//   "pointcloud.bytes_per_point"  what BytesPerPoint() reports (default BytesPerFormat(format));
//                                 the buffer's size does not change with it
//   "pointcloud.exposure"         list of reals, four per sensor: [sensor id, exposure time,
//                                 digital gain, analog gain, ...] ([] for none)
//
// The point-cloud stream's own operations: "CPointCloudStream::Init"
// [registration, number], "CPointCloudStream::Init(voxel)" [MaxDepth, VoxelLeafSizeX,
// VoxelLeafSizeY, VoxelLeafSizeZ] (both initialise the stream as "Init" does and take
// "CPointCloudStream::Init.delay_ms"; on success the voxel form then writes into the caller's
// record the filter it applies: the record as it read it when called, its MaxDepth replaced by
// the value "CPointCloudStream::Init(voxel).MaxDepth" when that is set),
// "CPointCloudStream::SetPointCloudFPS" [fps], "CPointCloudStream::SetDecimationFactor"
// [first, second] (kept only when it succeeds), "CPointCloudStream::GetDecimationFactor"
// (gives the factor last set; leaves the caller's pair untouched before any), and the filter
// parameters as on the depth stream ("CPointCloudStream::GetDisparityParams", ...).
#include "SimStreamEngine.h"

#include <cstring>
#include <optional>
#include <vector>

namespace ZelSim
{
    namespace
    {
        template <typename T>
        void FillItems(uint8_t* data, size_t bytes, uint32_t index)
        {
            const size_t count = bytes / sizeof(T);
            for (size_t i = 0; i < count; ++i)
            {
                const T item = static_cast<T>(static_cast<uint64_t>(index) + i);
                std::memcpy(data + i * sizeof(T), &item, sizeof(T));
            }
        }

        class SimPointCloudFrame : public ZelDev::CPointCloudFrame
        {
        public:
            explicit SimPointCloudFrame(uint32_t index)
            {
                mNumOfPoints = static_cast<uint32_t>(GetInt("pointcloud.points", 100));
                mFormat = static_cast<EFormat>(GetInt("pointcloud.format", ZelDev::ePointCloudFloatPoints));
                mBytesPerPoint = static_cast<uint32_t>(GetInt("pointcloud.bytes_per_point", BytesPerFormat(mFormat)));
                mDataSize = static_cast<uint64_t>(mNumOfPoints) * BytesPerFormat(mFormat);
                mStorage.reset(new uint8_t[mDataSize ? mDataSize : 1]);
                mData = mStorage.get();
                if (mFormat == ZelDev::ePointCloudShortPoints)
                    FillItems<int16_t>(mData, mDataSize, index);
                else
                    FillItems<float>(mData, mDataSize, index);

                const std::vector<double> fallback{0, 1000.0 + index, 1.5, 2.0, 1, 2000.0 + index, 1.25, 2.5};
                const std::vector<double> exposure = GetList("pointcloud.exposure", fallback);
                for (size_t i = 0; i + 4 <= exposure.size(); i += 4)
                {
                    ZelDev::CExposureParams& params = mExposureParams[static_cast<unsigned short>(exposure[i])];
                    params.ExposureTime = static_cast<uint32_t>(exposure[i + 1]);
                    params.DigitalGain = static_cast<float>(exposure[i + 2]);
                    params.AnalogGain = static_cast<float>(exposure[i + 3]);
                }
            }

        private:
            std::unique_ptr<uint8_t[]> mStorage;
            LiveToken mToken{LiveFrames()};
        };
    }

    std::shared_ptr<ZelDev::CPointCloudFrame> MakePointCloudFrame(uint32_t index, uint32_t, uint32_t)
    {
        return std::make_shared<SimPointCloudFrame>(index);
    }

    // The point-cloud stream's initialisations, rate and decimation (described above).
    class SimPointCloudStream final : public SimFilterStream<ZelDev::CPointCloudStream>
    {
    public:
        using SimFilterStream::SimFilterStream;
        using SimFilterStream::Init;

        // Its own operations and values beside those of its layers.
        static Args Operations()
        {
            return Joined(SimFilterStream::Operations(),
                          {"Init(voxel)", "SetPointCloudFPS", "SetDecimationFactor", "GetDecimationFactor"});
        }
        static Args Values() { return Joined(SimFilterStream::Values(), {"Init(voxel).MaxDepth"}); }

        CZelError Init(ERegistationType registration, uint32_t number) override
        {
            return Act("Init", {Arg(registration), Arg(number)}, [this] { mEngine->Init(); });
        }
        CZelError Init(CVoxelFilterParams& params) override
        {
            CVoxelFilterParams applied = params;
            return Act("Init(voxel)",
                       {Arg(applied.MaxDepth), Arg(applied.VoxelLeafSizeX), Arg(applied.VoxelLeafSizeY),
                        Arg(applied.VoxelLeafSizeZ)},
                       [&] {
                           mEngine->Init();
                           applied.MaxDepth =
                               static_cast<uint32_t>(GetInt(Op("Init(voxel).MaxDepth"), applied.MaxDepth));
                           params = applied;
                       });
        }
        CZelError SetPointCloudFPS(uint32_t fps) override { return Call(Op("SetPointCloudFPS"), {Arg(fps)}); }
        CZelError SetDecimationFactor(const DecimationFactor& factor) override
        {
            CZelError e = Call(Op("SetDecimationFactor"), {Arg(factor.first), Arg(factor.second)});
            std::lock_guard<std::mutex> lock(mDecimationMutex);
            if (!Failed(e))
                mDecimation = factor;
            return e;
        }
        CZelError GetDecimationFactor(DecimationFactor& factor) override
        {
            CZelError e = Call(Op("GetDecimationFactor"));
            std::lock_guard<std::mutex> lock(mDecimationMutex);
            if (!Failed(e) && mDecimation)
                factor = *mDecimation;
            return e;
        }

    private:
        std::mutex mDecimationMutex;
        std::optional<DecimationFactor> mDecimation;
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value,
            {"pointcloud.points", "pointcloud.format", "pointcloud.bytes_per_point", "pointcloud.exposure"});
    }

    ZEL_SIM_STREAM_KIND(CPointCloudStream, SimPointCloudStream, 0, FramesOf<&MakePointCloudFrame>)
}
