// The stand-in's calibration: what the sensor's GetCalibrationData writes.
//
// The record written replaces the whole caller's record (nothing of what it held before stays).
// Settings (ZelSim values), read at each GetCalibrationData:
//   "calibration.version"   the version text (default "sim-calibration-1")
//   "calibration.sensors"   the sensor numbers (a list; default [0, 1, 3]; negative numbers work)
//   "calibration.baselines" the baselines, a list [a, b, value, a, b, value, ...] each stored
//                           under the key (a, b) as given (default [0, 1, 0.05, 1, 3, 0.12])
//   "calibration.model"     the camera model number of every intrinsic record (default 7, FThetha)
//   "calibration.imu.valid" 0: every valid flag of the IMU part is false (default 1)
//   "calibration.accelerometer.bias", "calibration.gyroscope.bias"   3 reals each
//                           (defaults (0.01, -0.02, 0.03) and (0.001, 0.002, -0.003))
//
// Sensor number n: description "sensor <n>". Real camera: valid; focal length (700 + n, 701 + n);
// optical centre (640 + n, 400 + n); lens distortion [-0.1, 0.01 * n, 0.001, -0.002, 0.0003];
// alpha 0.5; Rc the 3 x 3 identity, row after row (9 values); extrinsic valid, translation
// (0.05 * n, 0, 0), rotation (0, 0, 0.001 * n); resolution (1280, 800); pixel size (0.003, 0.003).
// Virtual camera: the same but focal length (650 + n, 650 + n), no lens distortion, resolution
// (1024, 768), pixel size (0.004, 0.004).
// IMU: accelerometer and gyroscope valid, misalignment the identity, scale diag(1.01, 1.02, 1.03)
// (gyroscope diag(0.99, 0.98, 0.97)), the biases above, noise (0.1, 0.2, 0.3) (gyroscope (0.01,
// 0.02, 0.03)); temperature data valid, slope (0.001, 0.002, 0.003) (gyroscope (0.0001, 0.0002,
// 0.0003)), reference 25 (gyroscope 30); extrinsic valid, the matrix rows (1 0 0 0.01), (0 1 0
// 0.02), (0 0 1 0.03), (0 0 0 1).
#pragma once

#include "ZelCalibration.h"

namespace ZelSim
{
    ZelDev::CCalibrationData MakeCalibration();
}
