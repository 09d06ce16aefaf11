// The exception raised by every failing operation of the module.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>

#include "ZelEnums.h"

namespace ZelDev
{
    class CException : public std::exception
    {
    public:
        // The message is formed printf-style into a bounded buffer (at most 253 characters).
        CException(int code, const std::string& name, const std::string& file, int line,
                   const std::string& logSource, const char* format, ...);
        // The message is taken as it is, of any length.
        CException(int code, const std::string& name, const std::string& file, int line,
                   const std::string& logSource, std::string message);
        CException(const CException& other);
        ~CException() override;

        const char* what() const noexcept override;

    private:
        void FormatAndLog(int code, const std::string& name, const std::string& file, int line,
                          const std::string& logSource, const std::string& message);

        std::string mMessage;
        int mCode;
    };

    using MapErrorCodeString = std::map<EErrorCodeExt, std::string>;

    // The process-wide table of English texts per error code, built on first use.
    std::shared_ptr<MapErrorCodeString> GetErrorMessageMap();

    constexpr const char* kLogSource = "ZelDev-Streams";
}

// Raise a CException at the current source location. `message` is always taken as data,
// never as a format.
#define ZEL_THROW(code, name, message) \
    throw ::ZelDev::CException(static_cast<int>(code), (name), __FILE__, __LINE__, ::ZelDev::kLogSource, std::string(message))
