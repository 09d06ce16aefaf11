#include "BindingInternals.h"

#include "HwInformationPy.h"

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
