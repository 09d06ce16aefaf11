// The stand-in's IMU streams and their frames.
//
// Frame n of an IMU stream holds one sample per sensor type present; by default the
// accelerometer and the gyroscope. The sample of type t (0 accelerometer, 1 gyroscope,
// 2 magnetometer) is (v, v + 0.5, -v) with v = n + 100 * t. Its sub-index is 2 * n and its
// temperature 20 + n / 4.
//
// Settings (ZelSim values), read for each frame:
//   "imu.types"          list of the sensor type numbers present (default [0, 1]; [] for none;
//                        numbers outside 0..3 are ignored, 3 "NumOfImuTypes" is kept as given)
//   "imu.Accelerometer", "imu.Gyroscope", "imu.Magnetometer", "imu.NumOfImuTypes"
//                        list [x, y, z]: the sample of that type in every frame (when present)
//   "imu.sub_index"      the sub-index of every frame (its low 32 bits)
//   "imu.temperature"    the temperature of every frame (real)
//
// The IMU stream's own operations:
//   "CImuStream::GetTemperature" (value "CImuStream::GetTemperature.temperature", real,
//   default 41.25), "CImuStream::GetImuParams" (gives the parameters last set, by default
//   {Accelerometer: (1, 0.5), Gyroscope: (2, 0.25)}), "CImuStream::SetImuParams" [one
//   "<type>:<first>,<second>" per entry, in key order] (kept only when it succeeds).
#include "SimStreamEngine.h"

#include <cmath>
#include <string>
#include <vector>

namespace ZelSim
{
    namespace
    {
        const char* const kTypeNames[] = {"Accelerometer", "Gyroscope", "Magnetometer", "NumOfImuTypes"};

        class SimImuFrame : public ZelDev::CImuFrame
        {
        private:
            LiveToken mToken{LiveFrames()};
        };

        ZelDev::CImuFrame::CSample Sample(int type, uint32_t index)
        {
            const std::vector<double> given = GetList(std::string("imu.") + kTypeNames[type], {});
            if (given.size() == 3)
                return {static_cast<float>(given[0]), static_cast<float>(given[1]), static_cast<float>(given[2])};
            const float v = static_cast<float>(index) + 100.0f * static_cast<float>(type);
            return {v, v + 0.5f, -v};
        }
    }

    std::shared_ptr<ZelDev::CImuFrame> MakeImuFrame(uint32_t index, uint32_t, uint32_t)
    {
        auto frame = std::make_shared<SimImuFrame>();
        for (double number : GetList("imu.types", {0, 1}))
        {
            const int type = static_cast<int>(std::lround(number));
            if (type >= 0 && type <= ZelDev::eNumOfImuTypes)
                frame->SensorsData[static_cast<ZelDev::EImuType>(type)] = Sample(type, index);
        }
        frame->SubIndexFrame = static_cast<uint32_t>(GetInt("imu.sub_index", 2LL * index));
        frame->Temperature = static_cast<float>(GetDouble("imu.temperature", 20.0 + index / 4.0));
        return frame;
    }

    // The IMU stream's temperature and parameters (described above).
    class SimImuStream final : public SimFrameStream<ZelDev::CImuStream>
    {
    public:
        using SimFrameStream::SimFrameStream;

        // Its own operations and values beside those of its layers.
        static Args Operations()
        {
            return Joined(SimFrameStream::Operations(),
                          {"GetTemperature", "GetImuParams", "SetImuParams"});
        }
        static Args Values() { return Joined(SimFrameStream::Values(), {"GetTemperature.temperature"}); }

        CZelError GetTemperature(float& temperature) override
        {
            CZelError e = Call(Op("GetTemperature"));
            if (!Failed(e))
                temperature = static_cast<float>(GetDouble(Op("GetTemperature.temperature"), 41.25));
            return e;
        }
        CZelError GetImuParams(ImuParams& params) override
        {
            CZelError e = Call(Op("GetImuParams"));
            std::lock_guard<std::mutex> lock(mParamsMutex);
            if (!Failed(e))
                params = mParams;
            return e;
        }
        CZelError SetImuParams(const ImuParams& params) override
        {
            Args args;
            for (const auto& [type, pair] : params)
                args.push_back(Arg(type) + ":" + Arg(pair.first) + "," + Arg(pair.second));
            CZelError e = Call(Op("SetImuParams"), std::move(args));
            std::lock_guard<std::mutex> lock(mParamsMutex);
            if (!Failed(e))
                mParams = params;
            return e;
        }

    private:
        std::mutex mParamsMutex;
        ImuParams mParams{{ZelDev::eAccelerometer, {1.0f, 0.5f}}, {ZelDev::eGyroscope, {2.0f, 0.25f}}};
    };

    namespace
    {
        const KeyDeclaration kValueKeys(KeyKind::Value,
            {"imu.types", "imu.Accelerometer", "imu.Gyroscope", "imu.Magnetometer", "imu.NumOfImuTypes",
             "imu.sub_index", "imu.temperature"});
    }

    ZEL_SIM_STREAM_KIND(CImuStream, SimImuStream, 0, FramesOf<&MakeImuFrame>)
}
