#include "BindingInternals.h"

#include "HwInformationPy.h"

#include "ContainersPy.h"
#include "FilledObjects.h"
#include "Registration.h"

CHwInformationPy::CHwInformationPy(ZelDev::CHwInformation info) : mInfo(std::move(info)) {}

const ZelDev::CHwInformation::ChannelMap& CHwInformationPy::Channels() const { return mInfo.GetChannels(); }
const ZelDev::CHwInformation::SensorMap& CHwInformationPy::Sensors() const { return mInfo.GetSensors(); }
const ZelDev::CHwInformation::InjectorMap& CHwInformationPy::Injectors() const { return mInfo.GetInjectors(); }

ZelDev::CHwInformation::InjectorMap CHwInformationPy::GetInjectorsPerChannel(uint32_t channel) const
{
    return mInfo.GetInjectorsPerChannel(channel);
}

ZelDev::CHwInformation::SensorMap CHwInformationPy::GetSensorsPerChannel(uint32_t channel) const
{
    return mInfo.GetSensorsPerChannel(channel);
}

ZelDev::CHwInformation::ChannelMap CHwInformationPy::GetChannelsPerSensor(uint32_t sensor) const
{
    return mInfo.GetChannelsPerSensor(sensor);
}

namespace
{
    template <typename Matches>
    void SetInterleave(ZelDev::CHwInformation::ChannelMap& channels, ZelDev::EInterleaveMode mode, Matches matches)
    {
        for (auto& [key, channel] : channels)
            if (matches(channel))
                channel.ControlParams.InterleaveMode = mode;
    }
}

void CHwInformationPy::SetChannelInterleave(uint32_t channelId, ZelDev::EInterleaveMode mode)
{
    SetInterleave(mInfo.channels, mode, [&](const ZelDev::CHwChannel& c) { return c.Id == channelId; });
}

void CHwInformationPy::SetChannelTypeInterleave(ZelDev::EChannelType type, ZelDev::EInterleaveMode mode)
{
    SetInterleave(mInfo.channels, mode, [&](const ZelDev::CHwChannel& c) { return c.Type == type; });
}

namespace
{
    // Does `step(held map, the same map of the handed record, of the filled record)` for each of
    // the three maps.
    template <typename Step>
    void ForEachMap(ZelDev::CHwInformation& held, const ZelDev::CHwInformation& handed,
                    const ZelDev::CHwInformation& filled, Step step)
    {
        step(held.channels, handed.channels, filled.channels);
        step(held.sensors, handed.sensors, filled.sensors);
        step(held.injectors, handed.injectors, filled.injectors);
    }

    // Assigning a field of an entry in place may reallocate the elements of its vectors, which no
    // view points at: they reach Python as values.
    template <typename Vector>
    constexpr bool kHoldsValues = !ZelPy::kElementsAreViews<typename Vector::value_type>;
    static_assert(kHoldsValues<decltype(ZelDev::CHwChannel::SensorsID)> &&
                      kHoldsValues<decltype(ZelDev::CHwChannel::InjectorsID)> &&
                      kHoldsValues<decltype(ZelDev::CChannelControlParams::AvailableImageFormats)> &&
                      kHoldsValues<decltype(ZelDev::CSensorParams::ConnectedChannels)> &&
                      kHoldsValues<decltype(ZelDev::CInjectorParams::ConnectedChannels)>,
                  "WriteChanges would reallocate the elements of an entry's vector under their views");

    // Whether the entry under `key` is to be erased: the SDK removed it, and the held map still
    // holds it as it was handed (an entry another thread changed or put back meanwhile stays).
    template <typename Map>
    bool Erased(const Map& held, const Map& handed, const Map& filled, const typename Map::key_type& key)
    {
        const auto was = handed.find(key);
        const auto is = held.find(key);
        return was != handed.end() && filled.count(key) == 0 && is != held.end() &&
               ZelPy::Same(is->second, was->second);
    }
}

void CHwInformationPy::WriteChanges(const ZelDev::CHwInformation& handed, const ZelDev::CHwInformation& filled)
{
    // A view of an entry's field or vector (or of an element of that) keeps the view it was
    // taken from alive, and so the view of the entry: the entries' own views are all there is to
    // look for. Every map is checked before any changes.
    ForEachMap(mInfo, handed, filled, [](auto& held, const auto& before, const auto& after) {
        using Map = std::remove_reference_t<decltype(held)>;
        ZelPy::ContainerGuards::BeforeErasingWhere(
            held, [&](const auto& key) { return Erased(held, before, after, key); }, ZelPy::ContainerName<Map>());
    });
    ForEachMap(mInfo, handed, filled, [](auto& held, const auto& before, const auto& after) {
        for (auto it = held.begin(); it != held.end();)
            it = Erased(held, before, after, it->first) ? held.erase(it) : std::next(it);
        for (const auto& [key, value] : after)
        {
            const auto was = before.find(key);
            if (was == before.end())
                // Added by the SDK, which was handed no entry under that key to act on: its
                // entry goes in whole, also over one another thread put there meanwhile (as if
                // that came before this Init), assigned in place under the views of that one.
                held.insert_or_assign(key, value);
            else if (const auto it = held.find(key); it != held.end())
                ZelPy::WriteChanged(it->second, was->second, value);
            // Otherwise another thread erased the entry while the SDK worked: it stays erased, as
            // if the erasure came after this Init.
        }
    });
}

ZelDev::CHwInformation& CHwInformationPy::Record() { return mInfo; }
const ZelDev::CHwInformation& CHwInformationPy::Record() const { return mInfo; }

void InitHwInformation(py::module_&)
{
    ZelPy::Class<CHwInformationPy>::Of()
        .def(py::init<>())
        .def(py::init<ZelDev::CHwInformation>())
        // The views refer to the held maps and keep this object alive.
        .def_property_readonly("Channels", &CHwInformationPy::Channels, py::return_value_policy::reference_internal)
        .def_property_readonly("Sensors", &CHwInformationPy::Sensors, py::return_value_policy::reference_internal)
        .def_property_readonly("Injectors", &CHwInformationPy::Injectors, py::return_value_policy::reference_internal)
        .def("GetInjectorsPerChannel", &CHwInformationPy::GetInjectorsPerChannel)
        .def("GetSensorsPerChannel", &CHwInformationPy::GetSensorsPerChannel)
        .def("GetChannelsPerSensor", &CHwInformationPy::GetChannelsPerSensor)
        .def("SetChannelInterleave", &CHwInformationPy::SetChannelInterleave)
        .def("SetChannelTypeInterleave", &CHwInformationPy::SetChannelTypeInterleave);
}
