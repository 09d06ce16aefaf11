// The calibration records: a read-only tree over the SDK's calibration record. Each record class
// derives from the SDK record it presents and is a copy of it; nothing refers back to the sensor.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "ZelCalibration.h"

namespace ZelPy
{
    // Sets the numbers that the SDK's default constructors leave unset to zero, so that a record
    // made from Python reads as zeros there rather than as whatever the memory held.
    void ClearUnset(ZelDev::CCalibrationData::COneSensorData::CCameraData::CIntrinsicData& record);
    void ClearUnset(ZelDev::CCalibrationData::COneSensorData::CCameraData::CExtrinsicData& record);
    void ClearUnset(ZelDev::CCalibrationData::COneSensorData::CCameraData& record);
    void ClearUnset(ZelDev::CCalibrationData::COneSensorData& record);
    void ClearUnset(ZelDev::CCalibrationData::CImuIntrinsicData& record);
    void ClearUnset(ZelDev::CCalibrationData::CImuTemperatureData& record);
    void ClearUnset(ZelDev::CCalibrationData::CImuData& record);
}

// What the calibration record classes share: the SDK record's defaults (unset numbers zero) or a copy
// of an SDK record.
template <typename Record>
class CCalibrationRecordPy : public Record
{
public:
    CCalibrationRecordPy() { ZelPy::ClearUnset(static_cast<Record&>(*this)); }
    CCalibrationRecordPy(const Record& record) : Record(record) {}
};

class CCalibrationCameraIntrinsicDataPy
    : public CCalibrationRecordPy<ZelDev::CCalibrationData::COneSensorData::CCameraData::CIntrinsicData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CCalibrationCameraExtrinsicDataPy
    : public CCalibrationRecordPy<ZelDev::CCalibrationData::COneSensorData::CCameraData::CExtrinsicData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CCalibrationCameraDataPy : public CCalibrationRecordPy<ZelDev::CCalibrationData::COneSensorData::CCameraData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CCalibrationOneSensorDataPy : public CCalibrationRecordPy<ZelDev::CCalibrationData::COneSensorData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CCalibrationImuIntrinsicDataPy : public CCalibrationRecordPy<ZelDev::CCalibrationData::CImuIntrinsicData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CalibrImuTemperatureDataPy : public CCalibrationRecordPy<ZelDev::CCalibrationData::CImuTemperatureData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

class CCalibrationImuDataPy : public CCalibrationRecordPy<ZelDev::CCalibrationData::CImuData>
{
public:
    using CCalibrationRecordPy::CCalibrationRecordPy;
};

// "CalibrationData": the SDK calibration record that the sensor fills, and the per-sensor records
// that "Sensors" hands out, brought up to date with the record on every read.
class CCalibrationDataPy
{
public:
    using SensorMap = std::map<int, CCalibrationOneSensorDataPy>;
    using BaselineMap = std::map<std::pair<int, int>, double>;

    CCalibrationDataPy();

    std::string Version() const;
    // The per-sensor records as the SDK record holds them now. An entry keeps its address while
    // this object lives, so the Python objects over it stay valid: a sensor's entry is refreshed in
    // place when the sensor fills the record again; the entry of a sensor the record no longer
    // holds is set aside with its last content and comes back, refreshed, if its sensor does.
    const SensorMap& Sensors();
    BaselineMap Baselines() const;
    CCalibrationImuDataPy Imu() const;
    double GetBaseline(int first, int second) const;

    // The SDK record, as the sensor hands it to the SDK to fill.
    ZelDev::CCalibrationData& Record();

private:
    SensorMap mSensors;
    ZelDev::CCalibrationData mCalibrationData;
    // Entries of sensors that have left the record, kept for the Python objects still over them.
    SensorMap mRetired;
};
