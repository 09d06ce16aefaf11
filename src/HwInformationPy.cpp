#include "BindingInternals.h"

#include "HwInformationPy.h"

#include "ContainersPy.h"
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
    // Does `step(held map, the same map of the other record)` for each of the three maps.
    template <typename Step>
    void ForEachMap(ZelDev::CHwInformation& held, const ZelDev::CHwInformation& other, Step step)
    {
        step(held.channels, other.channels);
        step(held.sensors, other.sensors);
        step(held.injectors, other.injectors);
    }

    // Assigning an entry in place may reallocate the elements of its vectors, which no view
    // points at: they reach Python as values.
    template <typename Vector>
    constexpr bool kHoldsValues = !ZelPy::kElementsAreViews<typename Vector::value_type>;
    static_assert(kHoldsValues<decltype(ZelDev::CHwChannel::SensorsID)> &&
                      kHoldsValues<decltype(ZelDev::CHwChannel::InjectorsID)> &&
                      kHoldsValues<decltype(ZelDev::CChannelControlParams::AvailableImageFormats)> &&
                      kHoldsValues<decltype(ZelDev::CSensorParams::ConnectedChannels)> &&
                      kHoldsValues<decltype(ZelDev::CInjectorParams::ConnectedChannels)>,
                  "Replace would reallocate the elements of an entry's vector under their views");
}

void CHwInformationPy::Replace(const ZelDev::CHwInformation& record)
{
    // A view of an entry's field or vector (or of an element of that) keeps the view it was
    // taken from alive, and so the view of the entry: the entries' own views are all there is to
    // look for. Every map is checked before any changes.
    ForEachMap(mInfo, record, [](auto& held, const auto& next) {
        using Map = std::remove_reference_t<decltype(held)>;
        ZelPy::ContainerGuards::BeforeErasingWhere(
            held, [&next](const auto& key) { return next.count(key) == 0; }, ZelPy::ContainerName<Map>());
    });
    ForEachMap(mInfo, record, [](auto& held, const auto& next) {
        for (auto it = held.begin(); it != held.end();)
            it = next.count(it->first) ? std::next(it) : held.erase(it);
        for (const auto& [key, value] : next)
            held.insert_or_assign(key, value);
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
