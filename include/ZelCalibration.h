// The device SDK's calibration record: the cameras of every sensor of a device, the baselines
// between sensors and the IMU calibration, as the sensor's GetCalibrationData fills it.
//
// The default constructors set the flags and containers only. The numbers that describe a
// calibrated camera or IMU are left as they come until the SDK fills a record.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ZelEnums.h"

namespace ZelDev
{
    class CCalibrationData
    {
    public:
        // The calibration of one sensor: its real camera and the virtual (rectified) camera.
        class COneSensorData
        {
        public:
            class CCameraData
            {
            public:
                class CIntrinsicData
                {
                public:
                    using ECameraModel = ZelDev::ECameraModel;

                    CIntrinsicData() : Valid(false) {}

                    bool Valid;
                    double FocalLength[2];
                    double OpticalCenter[2];
                    std::vector<double> LensDistortion;
                    double Alpha;
                    ECameraModel Model;
                    std::vector<double> Rc;
                };

                class CExtrinsicData
                {
                public:
                    CExtrinsicData() : Valid(false) {}

                    bool Valid;
                    double Translation[3];
                    double Rotation[3];
                };

                CCameraData() : Valid(false), PixelSize{-1.0, -1.0} {}

                bool Valid;
                CIntrinsicData Intrinsic;
                CExtrinsicData Extrinsic;
                uint32_t Resolution[2];
                double PixelSize[2];
            };

            COneSensorData() = default;

            std::string Description;
            CCameraData RealCamera;
            CCameraData VirtualCamera;
        };

        // The intrinsic calibration of the accelerometer or the gyroscope.
        class CImuIntrinsicData
        {
        public:
            CImuIntrinsicData() : Valid(false) {}

            bool Valid;
            double Misalignment[3][3];
            double Scale[3][3];
            double Bias[3];
            double Noise[3];
        };

        // The temperature compensation of the accelerometer or the gyroscope.
        class CImuTemperatureData
        {
        public:
            CImuTemperatureData() : Valid(false), Slope{0.0, 0.0, 0.0}, Reference(0.0) {}

            bool Valid;
            double Slope[3];
            double Reference;
        };

        class CImuData
        {
        public:
            CImuData() : ExtrinsicValid(false) {}

            CImuIntrinsicData Accelerometer;
            CImuTemperatureData AccelerometerTemperature;
            CImuIntrinsicData Gyroscope;
            CImuTemperatureData GyroscopeTemperature;
            bool ExtrinsicValid;
            double Extrinsic[4][4]; // row after row
        };

        CCalibrationData() = default;
        CCalibrationData(const CCalibrationData&) = default;
        CCalibrationData& operator=(const CCalibrationData&) = default;
        virtual ~CCalibrationData() = default;

        // The baseline between two sensors, whichever order it was stored in; 0 when there is none.
        double GetBaseline(int first, int second) const
        {
            auto found = Baselines.find(std::make_pair(first, second));
            if (found != Baselines.end())
                return found->second;
            found = Baselines.find(std::make_pair(second, first));
            if (found != Baselines.end())
                return found->second;
            return 0.0;
        }

        std::string Version;
        std::map<int, COneSensorData> Sensors;
        std::map<std::pair<int, int>, double> Baselines;
        CImuData Imu;
    };
}
