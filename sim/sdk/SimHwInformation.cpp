// The hardware description's accessors. A channel's sensors and injectors are the records whose
// connected channels name the channel's key; a sensor's channels are the channels whose sensor
// list names the sensor's key.
//
// Journal (no failure can be scripted; none of them reports one): "CHwInformation::GetChannels",
// "CHwInformation::GetSensors", "CHwInformation::GetInjectors" [], and
// "CHwInformation::GetInjectorsPerChannel", "CHwInformation::GetSensorsPerChannel" [channel],
// "CHwInformation::GetChannelsPerSensor" [sensor].
#include <algorithm>
#include <string>

#include "SimJournalHook.h"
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
        ZelStreamsSim::Journal("CHwInformation::GetChannels");
        return channels;
    }

    const CHwInformation::SensorMap& CHwInformation::GetSensors() const
    {
        ZelStreamsSim::Journal("CHwInformation::GetSensors");
        return sensors;
    }

    const CHwInformation::InjectorMap& CHwInformation::GetInjectors() const
    {
        ZelStreamsSim::Journal("CHwInformation::GetInjectors");
        return injectors;
    }

    CHwInformation::InjectorMap CHwInformation::GetInjectorsPerChannel(uint32_t channel) const
    {
        ZelStreamsSim::Journal("CHwInformation::GetInjectorsPerChannel", {std::to_string(channel)});
        return Select(injectors, [&](const CInjectorParams& p) { return Contains(p.ConnectedChannels, channel); });
    }

    CHwInformation::SensorMap CHwInformation::GetSensorsPerChannel(uint32_t channel) const
    {
        ZelStreamsSim::Journal("CHwInformation::GetSensorsPerChannel", {std::to_string(channel)});
        return Select(sensors, [&](const CSensorParams& p) { return Contains(p.ConnectedChannels, channel); });
    }

    CHwInformation::ChannelMap CHwInformation::GetChannelsPerSensor(uint32_t sensor) const
    {
        ZelStreamsSim::Journal("CHwInformation::GetChannelsPerSensor", {std::to_string(sensor)});
        return Select(channels, [&](const CHwChannel& c) { return Contains(c.SensorsID, sensor); });
    }
}
