// The stand-in's calibration (SimCalibration.h describes it and its settings).
#include "SimCalibration.h"

#include <cstddef>
#include <string>
#include <vector>

#include "SimCore.h"

namespace
{
    using namespace ZelDev;
    using Camera = CCalibrationData::COneSensorData::CCameraData;

    // Fills all N entries of the array from values, padding missing ones with 0 and ignoring
    // extras. For example, N 3 with {1, 2} gives {1, 2, 0}.
    template <typename T, std::size_t N>
    void Set(T (&target)[N], const std::vector<double>& values)
    {
        for (std::size_t i = 0; i < N; ++i)
            target[i] = static_cast<T>(i < values.size() ? values[i] : 0.0);
    }

    // Writes the diagonal and zeros everywhere else. The diagonal is indexed without a check, so
    // it needs at least N entries.
    template <std::size_t N>
    void SetDiagonal(double (&matrix)[N][N], const std::vector<double>& diagonal)
    {
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t c = 0; c < N; ++c)
                matrix[r][c] = r == c ? diagonal[r] : 0.0;
    }

    // n shifts the optical centre, the translation and the rotation. For example, n 3 gives centre
    // (643, 403), translation (0.15, 0, 0) and rotation (0, 0, 0.003). The model is read anew on
    // each call.
    Camera MakeCamera(double n, double focal, double focalY, std::vector<double> distortion, uint32_t width,
                      uint32_t height, double pixelSize)
    {
        Camera camera;
        camera.Valid = true;
        auto& intrinsic = camera.Intrinsic;
        intrinsic.Valid = true;
        Set(intrinsic.FocalLength, {focal, focalY});
        Set(intrinsic.OpticalCenter, {640 + n, 400 + n});
        intrinsic.LensDistortion = std::move(distortion);
        intrinsic.Alpha = 0.5;
        intrinsic.Model = static_cast<ECameraModel>(ZelSim::GetInt("calibration.model", eCameraModelFThetha));
        // Rc is the 3 x 3 identity, row after row.
        intrinsic.Rc = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        camera.Extrinsic.Valid = true;
        Set(camera.Extrinsic.Translation, {0.05 * n, 0, 0});
        Set(camera.Extrinsic.Rotation, {0, 0, 0.001 * n});
        Set(camera.Resolution, {static_cast<double>(width), static_cast<double>(height)});
        Set(camera.PixelSize, {pixelSize, pixelSize});
        return camera;
    }

    // The intrinsic part and the temperature part share one valid flag, and misalignment is the
    // identity.
    void SetImu(CCalibrationData::CImuIntrinsicData& intrinsic, CCalibrationData::CImuTemperatureData& temperature,
                bool valid, const std::vector<double>& scale, const std::vector<double>& bias,
                const std::vector<double>& noise, const std::vector<double>& slope, double reference)
    {
        intrinsic.Valid = valid;
        SetDiagonal(intrinsic.Misalignment, {1, 1, 1});
        SetDiagonal(intrinsic.Scale, scale);
        Set(intrinsic.Bias, bias);
        Set(intrinsic.Noise, noise);
        temperature.Valid = valid;
        Set(temperature.Slope, slope);
        temperature.Reference = reference;
    }
}

namespace ZelSim
{
    namespace
    {
        // The value keys read in this file, declared with KeyKind::Value.
        const KeyDeclaration kKeys(KeyKind::Value,
                                   {"calibration.version", "calibration.sensors", "calibration.baselines",
                                    "calibration.model", "calibration.imu.valid", "calibration.accelerometer.bias",
                                    "calibration.gyroscope.bias"});
    }

    // Builds a fresh record on each call, reading every setting again.
    CCalibrationData MakeCalibration()
    {
        CCalibrationData data;
        data.Version = GetString("calibration.version", "sim-calibration-1");
        for (double number : GetList("calibration.sensors", {0, 1, 3}))
        {
            // Each sensor number is truncated to int; a number given twice rebuilds the same
            // entry.
            const int n = static_cast<int>(number);
            auto& sensor = data.Sensors[n];
            sensor.Description = "sensor " + std::to_string(n);
            sensor.RealCamera = MakeCamera(n, 700 + n, 701 + n, {-0.1, 0.01 * n, 0.001, -0.002, 0.0003}, 1280, 800, 0.003);
            sensor.VirtualCamera = MakeCamera(n, 650 + n, 650 + n, {}, 1024, 768, 0.004);
        }
        const std::vector<double> baselines = GetList("calibration.baselines", {0, 1, 0.05, 1, 3, 0.12});
        // Reads whole triples only. For example, seven values give two baselines and the seventh
        // value is dropped, since at i 6 the test is 8 < 7.
        for (std::size_t i = 0; i + 2 < baselines.size(); i += 3)
            data.Baselines[{static_cast<int>(baselines[i]), static_cast<int>(baselines[i + 1])}] = baselines[i + 2];

        // Any nonzero setting counts as valid.
        const bool valid = GetInt("calibration.imu.valid", 1) != 0;
        auto& imu = data.Imu;
        SetImu(imu.Accelerometer, imu.AccelerometerTemperature, valid, {1.01, 1.02, 1.03},
               GetList("calibration.accelerometer.bias", {0.01, -0.02, 0.03}), {0.1, 0.2, 0.3}, {0.001, 0.002, 0.003},
               25.0);
        SetImu(imu.Gyroscope, imu.GyroscopeTemperature, valid, {0.99, 0.98, 0.97},
               GetList("calibration.gyroscope.bias", {0.001, 0.002, -0.003}), {0.01, 0.02, 0.03},
               {0.0001, 0.0002, 0.0003}, 30.0);
        imu.ExtrinsicValid = valid;
        // Starts from the 4 x 4 identity; the three lines after it fill the translation column.
        SetDiagonal(imu.Extrinsic, {1, 1, 1, 1});
        imu.Extrinsic[0][3] = 0.01;
        imu.Extrinsic[1][3] = 0.02;
        imu.Extrinsic[2][3] = 0.03;
        return data;
    }
}
