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

    // Writes into the held record what the SDK changed in a copy of it, where nobody changed it
    // meanwhile: `handed` is the copy as it was handed to the SDK, `filled` as the SDK left it.
    // An entry the SDK added goes in whole (also over one another thread put under its key
    // meanwhile: the SDK was handed nothing there to act on, so that insertion may as well have
    // come before the SDK's call); an entry it removed is erased where the held record still
    // holds it as it was handed (one another thread changed meanwhile stays, with what that
    // thread wrote); in an entry that all three hold, each field the SDK changed is assigned
    // where it stands, unless another thread changed that field meanwhile (FilledObjects.h:
    // WriteChanged), so that views of the entries, of their fields and of their vectors stay
    // valid and show the new values.
    // What the SDK left as it was handed (an entry, a field) keeps what the held record holds
    // now. Erasing an entry while a Python view points into it is refused, as the maps refuse it
    // themselves (BufferError), before anything changes.
    void WriteChanges(const ZelDev::CHwInformation& handed, const ZelDev::CHwInformation& filled);

    // The held record, as the sensor hands it to the SDK.
    ZelDev::CHwInformation& Record();
    const ZelDev::CHwInformation& Record() const;

private:
    ZelDev::CHwInformation mInfo;
};
