// The result of every device SDK operation: an error code (0 is success) and its text.
#pragma once

#include <string>

#include "ZelEnums.h"

namespace ZelDev
{
    // The code as the SDK tests it: zero is success, anything else a failure.
    enum EErrorCode : int
    {
        eErrorCodeOK = 0,
    };

    class CZelError
    {
    public:
        // The library supplies the text for a code.
        CZelError(int code);
        CZelError(int code, std::string text);
        ~CZelError();

        CZelError(const CZelError& other) : mCode(other.mCode), mText(other.mText) {}
        CZelError& operator=(const CZelError& other)
        {
            mCode = other.mCode;
            mText = other.mText;
            return *this;
        }

        operator EErrorCode() const;
        operator std::string() const;
        operator int() const { return mCode; }

    private:
        int mCode;
        std::string mText;
    };

    // The library's text for a code ("" when it knows none).
    std::string ErrorText(int code);
}
