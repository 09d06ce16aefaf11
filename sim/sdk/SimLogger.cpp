// The logger: one record a line in a log file, fields separated by tabs. Tabs, line ends and
// backslashes inside a field are escaped, so that any message reads back unchanged.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "ZelCommon.h"
#include "SimLog.h"

namespace
{
    // The mutex is allocated once and never destroyed, so it stays usable for log calls made while
    // static objects are torn down at exit.
    std::mutex& logMutex()
    {
        static std::mutex* m = new std::mutex();
        return *m;
    }

    // The path is built once, on first use: TMPDIR when it is set and non-empty, else /tmp, plus
    // the process id, giving for example /tmp/ZelCommon-1234.log.
    std::string& logPath()
    {
        static std::string* path = [] {
            const char* dir = std::getenv("TMPDIR");
            std::ostringstream s;
            s << (dir && *dir ? dir : "/tmp") << "/ZelCommon-" << getpid() << ".log";
            return new std::string(s.str());
        }();
        return *path;
    }

    // Backslashes are doubled as well, so a literal backslash followed by 't' is not read back as
    // a tab; "a\tb" is written as "a\\tb".
    std::string escape(const std::string& text)
    {
        std::string out;
        out.reserve(text.size());
        for (char c : text)
        {
            switch (c)
            {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
            }
        }
        return out;
    }

    std::string unescape(const std::string& text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // A backslash that ends the field is kept as itself. After a backslash, an escape
            // letter other than t, n or r yields that letter, so "\\\\" gives one backslash.
            if (text[i] != '\\' || i + 1 == text.size())
            {
                out += text[i];
                continue;
            }
            char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        return out;
    }
}

namespace ZelCommon
{
    bool CLogger::Write(const std::string& message, ESeverity severity, const std::string& source)
    {
        std::lock_guard<std::mutex> lock(logMutex());
        // The file is opened per record in append mode under the lock, so records from different
        // threads never interleave. Write returns false if the file cannot be opened or the write
        // fails.
        std::ofstream file(logPath(), std::ios::app);
        if (!file)
            return false;
        file << static_cast<int>(severity) << '\t' << escape(source) << '\t' << escape(message) << '\n';
        return static_cast<bool>(file);
    }
}

namespace ZelCommonSim
{
    std::vector<LogRecord> ReadLog()
    {
        std::lock_guard<std::mutex> lock(logMutex());
        std::vector<LogRecord> records;
        std::ifstream file(logPath());
        std::string line;
        while (std::getline(file, line))
        {
            // A line with fewer than two tabs is skipped. The message is everything after the
            // second tab, and a severity field that is not a number reads as 0.
            size_t a = line.find('\t');
            size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
            if (b == std::string::npos)
                continue;
            records.push_back({std::atoi(line.substr(0, a).c_str()), unescape(line.substr(a + 1, b - a - 1)),
                               unescape(line.substr(b + 1))});
        }
        return records;
    }

    void ClearLog()
    {
        std::lock_guard<std::mutex> lock(logMutex());
        // Opening with trunc empties the file, or creates it if it does not exist.
        std::ofstream file(logPath(), std::ios::trunc);
    }

    std::string LogPath()
    {
        std::lock_guard<std::mutex> lock(logMutex());
        return logPath();
    }

    void SetLogPath(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(logMutex());
        // Later writes, reads and clears use the new path; the previous file is left as it is.
        logPath() = path;
    }
}
