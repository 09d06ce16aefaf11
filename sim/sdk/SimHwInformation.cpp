// The hardware description's accessors. A channel's sensors and injectors are the records whose
// connected channels name the channel's key; a sensor's channels are the channels whose sensor
// list names the sensor's key.
//
// Journal (no failure can be scripted; none of them reports one): "CHwInformation::GetChannels",
// "CHwInformation::GetSensors", "CHwInformation::GetInjectors" [], and
// "CHwInformation::GetInjectorsPerChannel", "CHwInformation::GetSensorsPerChannel" [channel],
// "CHwInformation::GetChannelsPerSensor" [sensor].
#include <algorithm>

#include "SimCore.h"
#include "ZelHwInformation.h"

namespace ZelDev
{
    namespace
    {
        template <typename Map, typename Connected>
        Map Select(const Map& all, Connected connected)
        {
            Map selected;
            for (const auto& [key, record] : all)
                if (connected(record))
                    selected.emplace(key, record);
            return selected;
        }

        template <typename List, typename Value>
        bool Contains(const List& list, const Value& value)
        {
            return std::find(list.begin(), list.end(), value) != list.end();
        }
    }

    const CHwInformation::ChannelMap& CHwInformation::GetChannels() const
    {
        ZelSim::Record("CHwInformation::GetChannels");
        return channels;
    }

    const CHwInformation::SensorMap& CHwInformation::GetSensors() const
    {
        ZelSim::Record("CHwInformation::GetSensors");
        return sensors;
    }

    const CHwInformation::InjectorMap& CHwInformation::GetInjectors() const
    {
        ZelSim::Record("CHwInformation::GetInjectors");
        return injectors;
    }

    CHwInformation::InjectorMap CHwInformation::GetInjectorsPerChannel(uint32_t channel) const
    {
        ZelSim::Record("CHwInformation::GetInjectorsPerChannel", {ZelSim::Arg(channel)});
        return Select(injectors, [&](const CInjectorParams& p) { return Contains(p.ConnectedChannels, channel); });
    }

    CHwInformation::SensorMap CHwInformation::GetSensorsPerChannel(uint32_t channel) const
    {
        ZelSim::Record("CHwInformation::GetSensorsPerChannel", {ZelSim::Arg(channel)});
        return Select(sensors, [&](const CSensorParams& p) { return Contains(p.ConnectedChannels, channel); });
    }

    CHwInformation::ChannelMap CHwInformation::GetChannelsPerSensor(uint32_t sensor) const
    {
        ZelSim::Record("CHwInformation::GetChannelsPerSensor", {ZelSim::Arg(sensor)});
        return Select(channels, [&](const CHwChannel& c) { return Contains(c.SensorsID, sensor); });
    }
}
