// "HwInformation": the device's hardware description as the sensor's initialisation reports it.
#pragma once

#include <cstdint>

#include "ZelHwInformation.h"

class CHwInformationPy
{
public:
    CHwInformationPy() = default;
    explicit CHwInformationPy(ZelDev::CHwInformation info);

    // Views of the held maps.
    const ZelDev::CHwInformation::ChannelMap& Channels() const;
    const ZelDev::CHwInformation::SensorMap& Sensors() const;
    const ZelDev::CHwInformation::InjectorMap& Injectors() const;

    ZelDev::CHwInformation::InjectorMap GetInjectorsPerChannel(uint32_t channel) const;
    ZelDev::CHwInformation::SensorMap GetSensorsPerChannel(uint32_t channel) const;
    ZelDev::CHwInformation::ChannelMap GetChannelsPerSensor(uint32_t sensor) const;

    // Set the interleave mode of every channel whose record carries the identifier (not the map
    // key), or the type.
    void SetChannelInterleave(uint32_t channelId, ZelDev::EInterleaveMode mode);
    void SetChannelTypeInterleave(ZelDev::EChannelType type, ZelDev::EInterleaveMode mode);

    // Writes a record that the SDK filled into the held one. An entry whose key `record` lacks
    // is erased; the others are assigned where they stand, so that views of them, of their
    // fields and of their vectors stay valid and show the new values. Erasing an entry while a
    // Python view points into it is refused, as the maps refuse it themselves (BufferError),
    // before anything changes.
    void Replace(const ZelDev::CHwInformation& record);

    // The held record, as the sensor hands it to the SDK.
    ZelDev::CHwInformation& Record();
    const ZelDev::CHwInformation& Record() const;

private:
    ZelDev::CHwInformation mInfo;
};
