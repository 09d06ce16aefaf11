/*
 * Builds the message of the SDK exception and holds the table of texts for error codes. Both
 * exception constructors end in FormatAndLog, which fixes the text that what() returns and writes
 * it to the logger once per construction. Copies reuse that text without logging it again.
 * GetErrorMessageMap builds the code-to-text map from kErrorTexts on first use and shares it with
 * every later caller. It takes the lock only while no map exists yet.
 */
#include "ZelException.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <sstream>

#include "ZelCommon.h"

namespace ZelDev
{
    // In the printf-style form, the variable arguments are formatted into a fixed buffer first and
    // then handled like the string form's message.
    CException::CException(int code, const std::string& name, const std::string& file, int line,
                           const std::string& logSource, const char* format, ...)
        : mCode(code)
    {
        char buffer[255] = {};
        va_list args;
        // va_start must name format, the last named parameter, and va_end has to run before the
        // constructor goes on.
        va_start(args, format);
        // With the limit 254, vsnprintf writes at most 253 characters and a terminator; a longer
        // message is cut off without error, so a 300-character message keeps its first 253.
        std::vsnprintf(buffer, 254, format, args);
        va_end(args);
        // The conversion to std::string stops at the first terminator, so the message holds only
        // the formatted text.
        FormatAndLog(code, name, file, line, logSource, std::string(buffer));
    }

    // The string form passes its message on unchanged; an empty message leaves out the "Additional
    // Log" part.
    CException::CException(int code, const std::string& name, const std::string& file, int line,
                           const std::string& logSource, std::string message)
        : mCode(code)
    {
        FormatAndLog(code, name, file, line, logSource, message);
    }

    // Copying takes the finished message and code without calling FormatAndLog, so an exception
    // copied while it is thrown or caught by value adds no second log line.
    CException::CException(const CException& other) : std::exception(other), mMessage(other.mMessage), mCode(other.mCode)
    {
    }

    CException::~CException() = default;

    // The pointer points into mMessage, so it stays valid only as long as this exception object
    // does.
    const char* CException::what() const noexcept { return mMessage.c_str(); }

    void CException::FormatAndLog(int code, const std::string& name, const std::string& file, int line,
                                  const std::string& logSource, const std::string& message)
    {
        std::ostringstream text;
        // The cast to uint32_t makes a negative code print as its 32-bit two's-complement pattern
        // in hex. std::dec switches back before the line number, which would otherwise also be
        // written in hex.
        text << "---- Zel Error: (" << name << " - 0x" << std::hex << static_cast<uint32_t>(code) << std::dec
             << ") was thrown in file: " << file << " at line: " << line << ". ";
        if (!message.empty())
            text << "Additional Log: \"" << message << "\"";
        mMessage = text.str();
        // The log is written during construction, so every exception built is logged even if it is
        // never thrown.
        ZelCommon::CLogger::Write(mMessage, static_cast<ZelCommon::CLogger::ESeverity>(4), logSource);
    }

    namespace
    {
        // The row holds a plain code and a literal pointer, so the table needs no code to run at
        // start-up.
        struct ErrorTextRow
        {
            uint32_t code;
            const char* text;
        };

        // In assignment order: a code that stands twice keeps its later text.
        const ErrorTextRow kErrorTexts[] = {
        {0x00000000, "Success"},
        {0x00000001, "ZelService internal error"},
        {0x00000002, "ZelService error 2"},
        {0x00000003, "ZelService error 3"},
        {0x00000004, "ZelService error 4"},
        {0x00000005, "ZelService error 5"},
        {0x00000014, "The service is in calibration mode"},
        {0x00000006, "ZelService error 6"},
        {0x00000007, "ZelService error 7"},
        {0x05000000, "Success"},
        {0x05000001, "Internal error"},
        {0x05000002, "Service error 0x05000002"},
        {0x05000003, "Service error 0x05000003"},
        {0x05000004, "Service error 0x05000004"},
        {0x05000005, "Service error 0x05000005"},
        {0x05000006, "Service error 0x05000006"},
        {0x05000007, "Service error 0x05000007"},
        {0x05000008, "Service error 0x05000008"},
        {0x05000009, "Service error 0x05000009"},
        {0x0500000A, "Service error 0x0500000A"},
        {0x0500000B, "Service error 0x0500000B"},
        {0x0500000C, "Service should be initialized for requested operation"},
        {0x0500000D, "Service error 0x0500000D"},
        {0x0500000E, "Service error 0x0500000E"},
        {0x0500000F, "Service error 0x0500000F"},
        {0x05000010, "Service error 0x05000010"},
        {0x05000011, "Service error 0x05000011"},
        {0x05000012, "Service error 0x05000012"},
        {0x05000013, "Service error 0x05000013"},
        {0x05000014, "Service error 0x05000014"},
        {0x05000015, "Service error 0x05000015"},
        {0x05000016, "Service error 0x05000016"},
        {0x05000017, "Service error 0x05000017"},
        {0x05000018, "Service error 0x05000018"},
        {0x05000019, "Service error 0x05000019"},
        {0x0500001A, "Service error 0x0500001A"},
        {0x0500001B, "Service error 0x0500001B"},
        {0x0500001C, "Trying to invoke stream while CZelSensor isn't started"},
        {0x0500001D, "Service error 0x0500001D"},
        {0x0500001E, "Service error 0x0500001E"},
        {0x0500001F, "Service error 0x0500001F"},
        {0x05000020, "Service error 0x05000020"},
        {0x05000021, "Service error 0x05000021"},
        {0x05000022, "Invalid frame was received from Service"},
        {0x05000023, "Service error 0x05000023"},
        {0x05000024, "Service error 0x05000024"},
        {0x05000025, "Service error 0x05000025"},
        {0x05000026, "Service error 0x05000026"},
        {0x05000027, "Service error 0x05000027"},
        {0x05000028, "Service error 0x05000028"},
        {0x05000029, "Service error 0x05000029"},
        {0x050000C8, "Service error 0x050000C8"},
        {0x050000C9, "Service error 0x050000C9"},
        {0x050000CA, "Service error 0x050000CA"},
        {0x050000CB, "Internal error in saving configuration data"},
        {0x05000190, "Service error 0x05000190"},
        {0x05000191, "Service error 0x05000191"},
        {0x05000192, "Start process failed "},
        {0x05000193, "Service error 0x05000193"},
        {0x05000194, "eAcquisitionException "},
        {0x05000195, "Service error 0x05000195"},
        {0x05000196, "Service error 0x05000196"},
        {0x05000197, "Service error 0x05000197"},
        {0x05000198, "Service error 0x05000198"},
        {0x05000199, "Service error 0x05000199"},
        {0x0500019A, "Service error 0x0500019A"},
        {0x0500019B, "Service error 0x0500019B"},
        {0x0500019C, "Service error 0x0500019C"},
        {0x0500019D, "Service error 0x0500019D"},
        {0x0500019E, "Service error 0x0500019E"},
        {0x0500019F, "Service error 0x0500019F"},
        {0x050001A0, "Service error 0x050001A0"},
        {0x050001A1, "Service error 0x050001A1"},
        {0x050001A2, "Service error 0x050001A2"},
        {0x050001A3, "Service failed to connect with Sensor. Error received from FW. "},
        {0x050001A3, "Service failed to bind nodes. "},
        {0x05000258, "Service error 0x05000258"},
        {0x05000259, "Service error 0x05000259"},
        {0x0500025A, "Service error 0x0500025A"},
        {0x0500025B, "Service error 0x0500025B"},
        {0x0500025C, "Service error 0x0500025C"},
        {0x0500025D, "Service error 0x0500025D"},
        {0x0500025E, "Service error 0x0500025E"},
        {0x0500025F, "Service error 0x0500025F"},
        {0x05000260, "Service error 0x05000260"},
        {0x05000261, "Service error 0x05000261"},
        {0x05000262, "Service error 0x05000262"},
        {0x050002BC, "Service error 0x050002BC"},
        {0x050002BD, "Service error 0x050002BD"},
        {0x050002BE, "Service error 0x050002BE"},
        {0x050003E8, "Service error 0x050003E8"},
        {0x050003E9, "Service error 0x050003E9"},
        {0x050003EA, "Service error 0x050003EA"},
        {0x0500044D, "Service error 0x0500044D"},
        {0x050004B1, "Service error 0x050004B1"},
        {0x050004B2, "Service error 0x050004B2"},
        {0x050004B3, "Service error 0x050004B3"},
        {0x05000515, "Service error 0x05000515"},
        {0x05000516, "Service error 0x05000516"},
        {0x05000517, "Service error 0x05000517"},
        {0x05000518, "Service error 0x05000518"},
        {0x05000519, "Service error 0x05000519"},
        {0x0500051A, "Service error 0x0500051A"},
        {0x0500051B, "Service error 0x0500051B"},
        {0x05000579, "Service error 0x05000579"},
        {0x0500057A, "Service error 0x0500057A"},
        {0x0500057B, "Service error 0x0500057B"},
        {0x0500057C, "Service error 0x0500057C"},
        {0x0500057D, "Service error 0x0500057D"},
        {0x050005DD, "Service error 0x050005DD"},
        {0x05000641, "Face Recognition algorithm initialization error"},
        {0x05000641, "Face Enrollment algorithm not started"},
        {0x05000642, "Face Recognition algorithm processing error"},
        {0x05000642, "Face Enrollment algorithm still processing"},
        {0x05000643, "Service error 0x05000643"},
        {0x05000644, "Service error 0x05000644"},
        {0x050006A5, "Service error 0x050006A5"},
        {0x05000709, "Service error 0x05000709"},
        {0x0500070A, "Service error 0x0500070A"},
        {0x0500070B, "Service error 0x0500070B"},
        {0x0500076F, "Service error 0x0500076F"},
        {0x05000770, "Service error 0x05000770"},
        {0x0500076D, "Service error 0x0500076D"},
        {0x0500076E, "Service error 0x0500076E"},
        {0x05000771, "Service error 0x05000771"},
        {0x05000772, "Service error 0x05000772"},
        {0x05000773, "Service error 0x05000773"},
        {0x05000774, "Service error 0x05000774"},
        {0x05000775, "Service error 0x05000775"},
        {0x05000776, "Service error 0x05000776"},
        {0x05000777, "Service error 0x05000777"},
        {0x05000778, "Service error 0x05000778"},
        {0x050007D1, "Service error 0x050007D1"},
        {0x050007D2, "Service error 0x050007D2"},
        {0x050007D5, "Service error 0x050007D5"},
        {0x050007D9, "Service error 0x050007D9"},
        {0x050007DC, "Service error 0x050007DC"},
        {0x050007DD, "Service error 0x050007DD"},
        {0x05000BB9, "Service error 0x05000BB9"},
        {0x05000BBA, "Service error 0x05000BBA"},
        {0x05000BBB, "Failed loading CZelModelsDb.csv file, file not found or version not compatible"},
        {0x05000BBC, "Service error 0x05000BBC"},
        {0x05000BBD, "Service error 0x05000BBD"},
        {0x05000BBE, "Service error 0x05000BBE"},
        {0x05000BBF, "Service error 0x05000BBF"},
        {0x05000BC0, "Service error 0x05000BC0"},
        {0x05000C1D, "Service error 0x05000C1D"},
        {0x05000C1E, "Service error 0x05000C1E"},
        {0x05000C1F, "Service error 0x05000C1F"},
        {0x05000C20, "Service error 0x05000C20"},
        {0x05000C21, "Service error 0x05000C21"},
        {0x05000C22, "Service error 0x05000C22"},
        {0x05000C23, "Service error 0x05000C23"},
        {0x05000C81, "Service error 0x05000C81"},
        {0x05000FA0, "Service error 0x05000FA0"},
        {0x05000FA1, "Service error 0x05000FA1"},
        {0x05000FA2, "Service error 0x05000FA2"},
        {0x05000FA3, "Service error 0x05000FA3"},
        {0x05000FA4, "Service error 0x05000FA4"},
        {0x05000FA5, "Service error 0x05000FA5"},
        {0x05000FA6, "Service error 0x05000FA6"},
        {0x05000FA7, "Service error 0x05000FA7"},
        {0x05000FA8, "Service error 0x05000FA8"},
        {0x05000FA9, "Service error 0x05000FA9"},
        {0x05001388, "Service error 0x05001388"},
        {0x05001770, "Slam By Algo Requiers Interleave"},
        };

        // This mutex is taken only in exclusive mode and only while no map has been published;
        // readers that find a map never touch it.
        std::shared_mutex sErrorMessageMapMutex;
        // The map stays empty until the first GetErrorMessageMap call. It is read and written only
        // through std::atomic_load and std::atomic_store, so a reader without the lock sees either
        // nothing or the complete map. The unnamed namespace keeps it out of reach of other
        // sources.
        std::shared_ptr<MapErrorCodeString> sErrorMessageMap;
    }

    // Callers share ownership of the returned map, so it stays alive while any of them holds it.
    std::shared_ptr<MapErrorCodeString> GetErrorMessageMap()
    {
        // Once the map has been published, every call returns it here without locking.
        std::shared_ptr<MapErrorCodeString> table = std::atomic_load(&sErrorMessageMap);
        if (table)
            return table;
        std::unique_lock<std::shared_mutex> wLock(sErrorMessageMapMutex);
        // The map is checked again under the lock because another thread may have built and stored
        // it between the first load and getting the lock; without this check the table would be
        // built twice.
        table = std::atomic_load(&sErrorMessageMap);
        if (!table)
        {
            // The map is filled completely before it is stored, so no other thread can see it half
            // built.
            auto built = std::make_shared<MapErrorCodeString>();
            for (const ErrorTextRow& row : kErrorTexts)
                (*built)[static_cast<EErrorCodeExt>(row.code)] = row.text;
            // The map is published only once it is complete, and this is the only store to
            // sErrorMessageMap.
            std::atomic_store(&sErrorMessageMap, built);
            table = built;
        }
        return table;
    }
}
