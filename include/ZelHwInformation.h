// The device SDK's description of a device's hardware: its channels, sensors and injectors.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ZelRecords.h"

namespace ZelDev
{
    class CHwInformation
    {
    public:
        using ChannelMap = std::map<unsigned int, CHwChannel>;
        using SensorMap = std::map<unsigned int, CSensorParams>;
        using InjectorMap = std::map<std::string, CInjectorParams>;

        CHwInformation() = default;
        CHwInformation(const CHwInformation& other) = default;
        CHwInformation& operator=(const CHwInformation& other) = default;
        ~CHwInformation() = default;

        const ChannelMap& GetChannels() const;
        const SensorMap& GetSensors() const;
        const InjectorMap& GetInjectors() const;

        // The injectors and sensors connected to a channel (by channel key), and the channels a
        // sensor (by sensor key) feeds, each keyed as in the maps above.
        InjectorMap GetInjectorsPerChannel(uint32_t channel) const;
        SensorMap GetSensorsPerChannel(uint32_t channel) const;
        ChannelMap GetChannelsPerSensor(uint32_t sensor) const;

        // Filled by the sensor's initialisation. A program may change the control parameters of
        // the channels before it starts the sensor with them.
        ChannelMap channels;
        SensorMap sensors;
        InjectorMap injectors;
    };
}
