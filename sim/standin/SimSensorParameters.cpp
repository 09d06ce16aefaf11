// The stand-in sensor's parameters, queries and recording (SimSensor.h describes them).
#include "SimSensorImpl.h"

#include "SimCalibration.h"

namespace ZelSim::Sensor
{
    namespace
    {
        // Each operation answered in this file gets an operation key and a delay key, for example
        // "CZelSensorExt::Record" and "CZelSensorExt::Record.delay_ms".
        const Args kAnswered{"GetSensorTemperature", "GetVersion", "GetSensorsControlParams",
                             "GetSensorControlParams", "SetSensorControlParams", "GetAutoExposureParams",
                             "SetAutoExposureParams", "LoadRegistersConfigurationFile", "GetCalibrationData",
                             "SetProjectorLevel", "GetProjectorLevel", "Record", "Snapshot", "LoadCnnNetworks",
                             "ReleaseCnnNetworks", "GetDeviceTime", "SetChannelCropping", "SetChannelDimensions",
                             "SetSensorHistogramsROI", "GetAlternateProjectorMode", "SetAlternateProjectorMode",
                             "CalibrateImu", "StartNode", "StopNode"};
        const KeyDeclaration kAnsweredOps(KeyKind::Operation, SensorKeys(kAnswered));
        const KeyDeclaration kDelays(KeyKind::Value, SensorKeys(kAnswered, ".delay_ms"));
        // Value keys the getters read; the second argument of each GetDouble, GetString or GetInt
        // call below is the fallback passed with it.
        const KeyDeclaration kValues(KeyKind::Value,
                                     SensorKeys({"GetSensorTemperature.value", "GetVersion.serial", "GetVersion.fw",
                                                 "GetDeviceTime.value"}));

        // The sensors of the hardware description, which the sensor-control operations know.
        constexpr uint16_t kControlledSensors = 4;

        // Defaults differ by sensor. For example, sensor 2 reports ExposureTime 1200 and
        // AnalogGain 3.5.
        CSensorControlParams DefaultControl(uint16_t sensorId)
        {
            CSensorControlParams params;
            params.ExposureTime = 1000u + 100u * sensorId;
            params.DigitalGain = 1.0f;
            params.AnalogGain = 1.5f + static_cast<float>(sensorId);
            params.AutoControl = true;
            return params;
        }

        CEntityVersion MakeVersion(CEntityVersion::EEntitiesID id, const std::string& name, uint32_t number,
                                   const std::string& text)
        {
            CEntityVersion version;
            version.ID = id;
            version.Name = name;
            version.VersionNum = number;
            version.VersionName = text;
            return version;
        }
    }

    // Each Describe form turns fields into "Name=value" strings, which become the journal
    // arguments of an operation.
    ZelSim::Args Describe(const CDeviceParams& params)
    {
        return {"SensorRes=" + ZelSim::Arg(params.SensorRes), "FPS=" + ZelSim::Arg(params.FPS)};
    }

    ZelSim::Args Describe(const CDeviceParamsExt& params)
    {
        // The extended form is the base fields followed by its own two.
        ZelSim::Args args = Describe(static_cast<const CDeviceParams&>(params));
        args.push_back("InjectionType=" + ZelSim::Arg(params.InjectionType));
        args.push_back("CalibrationDirName=" + params.CalibrationDirName);
        return args;
    }

    ZelSim::Args Describe(const CCnnLoadParams& params)
    {
        return {"NetworkID=" + params.NetworkID, "DdrWorkspaceSize=" + ZelSim::Arg(params.DdrWorkspaceSize)};
    }

    // One channel entry packed into a single argument, for example
    // "0:SensorRes=...,FPS=...,InterleaveMode=...".
    std::string Describe(unsigned int key, const CChannelControlParams& control)
    {
        return ZelSim::Arg(key) + ":SensorRes=" + ZelSim::Arg(control.SensorRes) + ",FPS=" + ZelSim::Arg(control.FPS) +
               ",InterleaveMode=" + ZelSim::Arg(control.InterleaveMode);
    }

    // The ROI goes into one argument: "ROI=<UseROI>:<left>,<top>,<right>,<bottom>".
    ZelSim::Args Describe(const CSensorControlParams& params)
    {
        const CSensorControlROIParams& roi = params.ROIParams;
        return {"ExposureTime=" + ZelSim::Arg(params.ExposureTime), "DigitalGain=" + ZelSim::Arg(params.DigitalGain),
                "AnalogGain=" + ZelSim::Arg(params.AnalogGain), "AutoControl=" + ZelSim::Arg(params.AutoControl),
                "ROI=" + ZelSim::Arg(roi.UseROI) + ":" + ZelSim::Arg(roi.TopLeft.X()) + "," + ZelSim::Arg(roi.TopLeft.Y()) +
                    "," + ZelSim::Arg(roi.BottomRight.X()) + "," + ZelSim::Arg(roi.BottomRight.Y())};
    }

    ZelSim::Args Describe(const CAutoExposureParams& params)
    {
        return {"ExposureMax=" + ZelSim::Arg(params.ExposureMax), "ExposureMin=" + ZelSim::Arg(params.ExposureMin),
                "SnrTarget=" + ZelSim::Arg(params.SnrTarget), "AlgVersion=" + ZelSim::Arg(params.AlgVersion)};
    }

    ZelSim::Args Describe(const CCropParams& params)
    {
        return {"Width=" + ZelSim::Arg(params.Width), "Height=" + ZelSim::Arg(params.Height),
                "StartX=" + ZelSim::Arg(params.StartX), "StartY=" + ZelSim::Arg(params.StartY)};
    }

    ZelSim::Args Describe(const CChannelDimensions& params)
    {
        return {"BufferWidth=" + ZelSim::Arg(params.BufferWidth), "BufferHeight=" + ZelSim::Arg(params.BufferHeight),
                "FrameStartX=" + ZelSim::Arg(params.FrameStartX), "FrameStartY=" + ZelSim::Arg(params.FrameStartY),
                "FrameWidth=" + ZelSim::Arg(params.FrameWidth), "FrameHeight=" + ZelSim::Arg(params.FrameHeight)};
    }

    // Answer runs outside the lock, and act runs under it only after success. A scripted failure
    // therefore leaves both the caller's outputs and the stored state as they were.
    template <typename Act>
    CZelError CSimSensor::Answered(const std::string& op, ZelSim::Args args, Act act)
    {
        CZelError error = Answer(op, std::move(args));
        if (Failed(error))
            return error;
        std::lock_guard<std::mutex> lock(mParamsMutex);
        act();
        return error;
    }

    // The sensor check comes after Answer, so even an unknown id is journaled and delayed. Id 4 or
    // above then fails with eGetSensorParamsException, for setters as well as getters.
    template <typename Act>
    CZelError CSimSensor::ForSensor(const std::string& op, ZelSim::Args args, uint16_t sensorId, Act act)
    {
        CZelError error = Answer(op, std::move(args));
        if (Failed(error))
            return error;
        if (sensorId >= kControlledSensors)
            return CZelError(eGetSensorParamsException, "No sensor " + ZelSim::Arg(sensorId));
        std::lock_guard<std::mutex> lock(mParamsMutex);
        act();
        return error;
    }

    CZelError CSimSensor::GetSensorTemperature(ESensorTemperatureType type, float& temperature)
    {
        // The fallback is 40.5 plus the type's integer value, for example 41.5 for a type whose
        // value is 1.
        return Answered("CZelSensorExt::GetSensorTemperature", {ZelSim::Arg(type)}, [&] {
            temperature = static_cast<float>(
                ZelSim::GetDouble("CZelSensorExt::GetSensorTemperature.value", 40.5 + static_cast<int>(type)));
        });
    }

    CZelError CSimSensor::GetVersion(std::map<CEntityVersion::EEntitiesID, CEntityVersion>& versions)
    {
        // The serial entry always has VersionNum 0. The firmware entry takes its number from the
        // key, but its text is fixed.
        return Answered("CZelSensorExt::GetVersion", {}, [&] {
            versions[CEntityVersion::eSerialNumber] =
                MakeVersion(CEntityVersion::eSerialNumber, "SerialNumber", 0,
                            ZelSim::GetString("CZelSensorExt::GetVersion.serial", "SIM0001"));
            versions[CEntityVersion::eFWVersion] = MakeVersion(
                CEntityVersion::eFWVersion, "FWVersion",
                static_cast<uint32_t>(ZelSim::GetInt("CZelSensorExt::GetVersion.fw", 0x01020304)), "1.2.3.4");
        });
    }

    CZelError CSimSensor::GetSensorsControlParams(std::map<unsigned short, CSensorControlParams>& params)
    {
        return Answered("CZelSensorExt::GetSensorsControlParams", {}, [&] {
            // Assigns ids 0 to 3 only. Entries the caller's map already holds for other ids are
            // left in place.
            for (uint16_t id = 0; id < kControlledSensors; ++id)
                params[id] = Control(id);
        });
    }

    CZelError CSimSensor::GetSensorControlParams(CSensorControlParams& params, uint16_t sensorId)
    {
        // Control needs mParamsMutex, which ForSensor holds while act runs.
        return ForSensor("CZelSensorExt::GetSensorControlParams", {ZelSim::Arg(sensorId)}, sensorId,
                         [&] { params = Control(sensorId); });
    }

    CZelError CSimSensor::SetSensorControlParams(const CSensorControlParams& params, uint16_t sensorId)
    {
        // The journal arguments are the sensor id followed by the described fields. Once stored,
        // the entry replaces that sensor's defaults for later reads.
        return ForSensor("CZelSensorExt::SetSensorControlParams", ZelSim::Joined({ZelSim::Arg(sensorId)}, Describe(params)),
                         sensorId, [&] { mControls[sensorId] = params; });
    }

    CZelError CSimSensor::GetAutoExposureParams(CAutoExposureParams& params, uint16_t sensorId, EProjectors projector)
    {
        return ForSensor("CZelSensorExt::GetAutoExposureParams", {ZelSim::Arg(sensorId), ZelSim::Arg(projector)},
                         sensorId, [&] {
                             // Stored per sensor and projector pair. An unset pair falls back to a
                             // default that depends only on the sensor.
                             const auto stored = mAutoExposure.find({sensorId, projector});
                             params = stored != mAutoExposure.end() ? stored->second : DefaultAutoExposure(sensorId);
                         });
    }

    CZelError CSimSensor::SetAutoExposureParams(const CAutoExposureParams& params, uint16_t sensorId, EProjectors projector)
    {
        return ForSensor("CZelSensorExt::SetAutoExposureParams",
                         ZelSim::Joined({ZelSim::Arg(sensorId), ZelSim::Arg(projector)}, Describe(params)), sensorId,
                         [&] { mAutoExposure[{sensorId, projector}] = params; });
    }

    // Journaled and answered only; nothing is loaded or stored.
    CZelError CSimSensor::LoadRegistersConfigurationFile(std::string fileName)
    {
        return Answer("CZelSensorExt::LoadRegistersConfigurationFile", {fileName});
    }

    CZelError CSimSensor::GetCalibrationData(CCalibrationData& data, uint32_t first, int32_t second)
    {
        // first and second are only journaled; the data returned comes from MakeCalibration and
        // does not depend on them.
        return Answered("CZelSensorExt::GetCalibrationData", {ZelSim::Arg(first), ZelSim::Arg(second)},
                        [&] { data = ZelSim::MakeCalibration(); });
    }

    CZelError CSimSensor::SetProjectorLevel(EProjectorLevel level, EProjectors projector)
    {
        return Answered("CZelSensorExt::SetProjectorLevel", {ZelSim::Arg(level), ZelSim::Arg(projector)},
                        [&] { mProjectorLevels[projector] = level; });
    }

    CZelError CSimSensor::GetProjectorLevel(EProjectorLevel& level, EProjectors projector)
    {
        return Answered("CZelSensorExt::GetProjectorLevel", {ZelSim::Arg(projector)}, [&] {
            const auto stored = mProjectorLevels.find(projector);
            // When nothing is stored, eProjectorFlood reports eProjectorLow and every other
            // projector reports eProjectorHigh.
            level = stored != mProjectorLevels.end() ? stored->second
                                                     : projector == eProjectorFlood ? eProjectorLow : eProjectorHigh;
        });
    }

    // Record, Snapshot and the CNN load and release are answered only; no files or networks are
    // touched.
    CZelError CSimSensor::Record(const std::string& path, const std::string& options, uint64_t count)
    {
        return Answer("CZelSensorExt::Record", {path, options, ZelSim::Arg(count)});
    }

    CZelError CSimSensor::Snapshot(const std::string& path, const std::string& options, uint64_t count)
    {
        return Answer("CZelSensorExt::Snapshot", {path, options, ZelSim::Arg(count)});
    }

    CZelError CSimSensor::LoadCnnNetworks(const CCnnLoadParams& params)
    {
        return Answer("CZelSensorExt::LoadCnnNetworks", Describe(params));
    }

    CZelError CSimSensor::ReleaseCnnNetworks()
    {
        return Answer("CZelSensorExt::ReleaseCnnNetworks");
    }

    CZelError CSimSensor::GetDeviceTime(uint64_t& time)
    {
        return Answered("CZelSensorExt::GetDeviceTime", {}, [&] {
            // The GetInt result is cast to uint64_t for the output.
            time = static_cast<uint64_t>(ZelSim::GetInt("CZelSensorExt::GetDeviceTime.value", 0x0123456789ABLL));
        });
    }

    CZelError CSimSensor::SetChannelCropping(uint32_t channel, const CCropParams& params)
    {
        // Cropping and dimensions are journaled only. Nothing is stored, so no getter reflects
        // them.
        return Answer("CZelSensorExt::SetChannelCropping", ZelSim::Joined({ZelSim::Arg(channel)}, Describe(params)));
    }

    CZelError CSimSensor::SetChannelDimensions(uint32_t channel, const CChannelDimensions& dimensions)
    {
        return Answer("CZelSensorExt::SetChannelDimensions", ZelSim::Joined({ZelSim::Arg(channel)}, Describe(dimensions)));
    }

    CZelError CSimSensor::SetSensorHistogramsROI(const std::vector<CROIParams>& regions, uint16_t sensorId)
    {
        // The sensor id comes first, then one "left,top,right,bottom" argument per region; an
        // empty list journals the id alone. The id is not checked against kControlledSensors here.
        ZelSim::Args args{ZelSim::Arg(sensorId)};
        for (const CROIParams& region : regions)
            args.push_back(ZelSim::Arg(region.TopLeft.X()) + "," + ZelSim::Arg(region.TopLeft.Y()) + "," +
                           ZelSim::Arg(region.BottomRight.X()) + "," + ZelSim::Arg(region.BottomRight.Y()));
        return Answer("CZelSensorExt::SetSensorHistogramsROI", std::move(args));
    }

    CZelError CSimSensor::GetAlternateProjectorMode(bool& enable, uint32_t& framesPattern, uint32_t& framesFlood)
    {
        return Answered("CZelSensorExt::GetAlternateProjectorMode", {}, [&] {
            // Until a set succeeds, this reports false, 1 and 1, the member initialisers.
            enable = mAlternateEnable;
            framesPattern = mAlternatePattern;
            framesFlood = mAlternateFlood;
        });
    }

    CZelError CSimSensor::SetAlternateProjectorMode(bool enable, uint32_t framesPattern, uint32_t framesFlood)
    {
        return Answered("CZelSensorExt::SetAlternateProjectorMode",
                        {ZelSim::Arg(enable), ZelSim::Arg(framesPattern), ZelSim::Arg(framesFlood)}, [&] {
                            // Stored as given, with no range check, so zero frame counts read back
                            // as zero.
                            mAlternateEnable = enable;
                            mAlternatePattern = framesPattern;
                            mAlternateFlood = framesFlood;
                        });
    }

    CZelError CSimSensor::CalibrateImu(const std::string& first, const std::string& second)
    {
        return Answer("CZelSensorExt::CalibrateImu", {first, second});
    }

    CZelError CSimSensor::StartNode(const std::string& node)
    {
        return Answer("CZelSensorExt::StartNode", {node});
    }

    CZelError CSimSensor::StopNode(const std::string& node)
    {
        return Answer("CZelSensorExt::StopNode", {node});
    }

    // The caller holds mParamsMutex. A sensor never set gets DefaultControl without an entry being
    // added to mControls.
    CSensorControlParams CSimSensor::Control(uint16_t sensorId) const
    {
        const auto stored = mControls.find(sensorId);
        return stored != mControls.end() ? stored->second : DefaultControl(sensorId);
    }

    // Depends only on the sensor id: ExposureMin is 10 plus the id, for example 13 for sensor 3.
    CAutoExposureParams CSimSensor::DefaultAutoExposure(uint16_t sensorId)
    {
        CAutoExposureParams params;
        params.ExposureMax = 30000;
        params.ExposureMin = 10u + sensorId;
        params.SnrTarget = 20.0f;
        params.AlgVersion = 2;
        return params;
    }
}
