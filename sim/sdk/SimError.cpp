// The SDK's error type, with the texts the library gives for its codes.
#include <cstdio>

#include "ZelError.h"

namespace ZelDev
{
    std::string ErrorText(int code)
    {
        // Codes are compared as unsigned so a negative int matches its 32-bit pattern. Both 0 and
        // 0x05000000 give "Success".
        switch (static_cast<unsigned>(code))
        {
        case 0x00000000: return "Success";
        case 0x05000000: return "Success";
        case 0x05000001: return "Internal error";
        case 0x0500000C: return "Service should be initialized for requested operation";
        case 0x0500001C: return "Trying to invoke stream while CZelSensor isn't started";
        case 0x05000022: return "Invalid frame was received from Service";
        case 0x050000CB: return "Internal error in saving configuration data";
        default: break;
        }
        // Sixty-four bytes hold the 16 fixed characters, at most 8 hex digits and the terminator;
        // -1 gives "Unknown error 0xffffffff".
        char text[64];
        std::snprintf(text, sizeof text, "Unknown error 0x%x", static_cast<unsigned>(code));
        return text;
    }

    // The one-argument form looks its text up by code; the two-argument form keeps the caller's
    // text, even an empty one.
    CZelError::CZelError(int code) : mCode(code), mText(ErrorText(code)) {}
    CZelError::CZelError(int code, std::string text) : mCode(code), mText(std::move(text)) {}
    CZelError::~CZelError() = default;

    CZelError::operator EErrorCode() const { return static_cast<EErrorCode>(mCode); }
    CZelError::operator std::string() const { return mText; }
}
