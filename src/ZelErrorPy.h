// The Python error value ("ZelError"): an SDK result's code and text, owned by value.
#pragma once

#include <string>

#include "ZelError.h"

class CZelErrorPy : public ZelDev::CZelError
{
public:
    // Success (code 0) with the SDK's text for it.
    CZelErrorPy();
    // A copy of an SDK result.
    CZelErrorPy(ZelDev::CZelError error);
    CZelErrorPy(ZelDev::EErrorCodeExt code, std::string text);
    CZelErrorPy(const CZelErrorPy& other);
    CZelErrorPy(CZelErrorPy&& other);
    CZelErrorPy& operator=(const CZelErrorPy& other) = default;
    ~CZelErrorPy();

    ZelDev::EErrorCodeExt GetCode() const;
    std::string GetDescription() const;
};
