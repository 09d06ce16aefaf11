// Enumerations of the device SDK.
#pragma once

namespace ZelDev
{
    enum EErrorCodeExt : int
    {
        eOK = 0,
        eGeneralException = 0x05000001,
        eServiceNotInitaliazed = 0x0500000C,
        eInvalidFrameFromService = 0x05000022,
        eSaveException = 0x050000CB,
    };

    enum EStreamState : int
    {
        eUninitialized = 0,
        eInitialized = 1,
        eStarted = 2,
        eSensorDisconnected = 3,
    };
}
