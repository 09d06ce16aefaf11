// Scripting, call journal and object counters of the simulated device SDK.
//
// Every SDK operation of the stand-in goes through Call(): it records the operation with its
// arguments and returns the result the tests scripted for it (success by default). Tests reach
// this through the ZelSimControl extension.
//
// Scripting keys: every source of the stand-in declares the values it reads and the operations
// that can be scripted to fail or give an empty result (a KeyDeclaration at namespace scope,
// beside the code that uses them). Scripting a key nobody declared throws std::invalid_argument
// naming the key: a mistyped key is an error, not a silent default.
//
// The journal records only while a test has turned it on (SetJournaling): a stand-in left
// running for days, polled millions of times, keeps no record of it. While the journal is off
// and nothing is scripted, Call() and the other queries of a frame's path return at once: no
// text, argument list or lookup is made.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ZelError.h"

namespace ZelSim
{
    using Args = std::vector<std::string>;

    struct JournalEntry
    {
        std::string op;
        Args args;
    };

    // A scripted out-value: a number, a real, a text or a list of reals.
    using Value = std::variant<long long, double, std::string, std::vector<double>>;

    // Whether an SDK result is a failure.
    inline bool Failed(const ZelDev::CZelError& error) { return static_cast<int>(error) != 0; }

    // `first` followed by `second`.
    inline Args Joined(Args first, const Args& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    // The scripting keys the stand-in knows: values (SetValue, ClearValue) and operations
    // (ScriptFailure, ScriptEmpty).
    enum class KeyKind
    {
        Value,
        Operation,
    };
    void DeclareKeys(KeyKind kind, const Args& keys);
    bool KnownKey(KeyKind kind, const std::string& key);

    // Declares keys as the stand-in's library loads.
    struct KeyDeclaration
    {
        KeyDeclaration(KeyKind kind, const Args& keys) { DeclareKeys(kind, keys); }
    };

    // Whether the journal records (off when the process starts; Reset leaves it as it is).
    void SetJournaling(bool on);
    bool Journaling();

    // Records the call only.
    void Record(std::string_view op, Args args = {});
    // The scripted result of `op`, without recording a call (for results the stand-in gives
    // many times a second, such as each delivery of a frame).
    ZelDev::CZelError Scripted(std::string_view op);
    // Records the call and returns its scripted result.
    ZelDev::CZelError Call(std::string_view op, Args args = {});
    // The same, with the arguments `describe()` gives, made only while the journal records
    // (for operations called many times a second, such as a frame request).
    template <typename Describe>
    ZelDev::CZelError CallDescribed(std::string_view op, Describe describe)
    {
        if (Journaling())
            return Call(op, describe());
        return Scripted(op);
    }

    // Scripting (the tests' side); an unknown key throws std::invalid_argument.
    void ScriptFailure(const std::string& op, int code, const std::string& text, int count);
    void ScriptEmpty(const std::string& op, int count);
    void SetValue(const std::string& key, Value value);
    void ClearValue(const std::string& key);
    void Reset();

    // True once per scripted empty result of `op` (an empty handle or frame).
    bool TakeEmpty(std::string_view op);

    // Scripted out-values (the SDK's side); the fallback when nothing is scripted.
    bool GetValue(const std::string& key, Value& out);
    long long GetInt(const std::string& key, long long fallback);
    double GetDouble(const std::string& key, double fallback);
    std::string GetString(const std::string& key, const std::string& fallback);
    std::vector<double> GetList(const std::string& key, const std::vector<double>& fallback);

    // Changes whenever a value is set or cleared (never 0).
    uint64_t ValuesVersion();

    // A number value read live, as often as a frame is made or requested: looked up again only
    // after some value was set or cleared since the last read. Used by one thread at a time; the
    // key outlives it.
    class LiveInt
    {
    public:
        LiveInt(const std::string& key, long long fallback) : mKey(&key), mFallback(fallback) {}
        long long Get()
        {
            const uint64_t version = ValuesVersion();
            if (version != mVersion)
            {
                mValue = GetInt(*mKey, mFallback);
                mVersion = version;
            }
            return mValue;
        }

    private:
        const std::string* mKey;
        long long mFallback;
        long long mValue = 0;
        uint64_t mVersion = 0;
    };

    // The time an operation takes to answer: the number value `key` in milliseconds (unset: none).
    // A negative value holds the operation until the value is set otherwise or cleared (read every
    // millisecond), so that a test decides when the device answers.
    void TakeTime(const std::string& key);

    std::vector<JournalEntry> Journal();
    void ClearJournal();

    // Live SDK objects per kind ("frame", "stream", "sensor", ...). Each kind has one counter,
    // made on first use and never destroyed; counting takes no lock.
    using LiveCount = std::atomic<long long>;
    LiveCount& LiveCounter(const std::string& kind);
    void CountLive(const std::string& kind, int delta);
    long long Live(const std::string& kind);

    // The counter of frames, which come and go many times a second.
    inline LiveCount& LiveFrames()
    {
        static LiveCount& frames = LiveCounter("frame");
        return frames;
    }

    // The counter of "waiting register": the Register calls of streams and sensors that wait for a
    // call of the callback they replaced, so that a test knows when one waits.
    inline LiveCount& WaitingRegisters()
    {
        static LiveCount& waiting = LiveCounter("waiting register");
        return waiting;
    }

    // Counts one live object of a kind for as long as it exists.
    class LiveToken
    {
    public:
        explicit LiveToken(LiveCount& count) : mCount(&count) { mCount->fetch_add(1); }
        explicit LiveToken(const std::string& kind) : LiveToken(LiveCounter(kind)) {}
        LiveToken(const LiveToken& other) : LiveToken(*other.mCount) {}
        LiveToken& operator=(const LiveToken&) = delete;
        ~LiveToken() { mCount->fetch_sub(1); }

    private:
        LiveCount* mCount;
    };

    // Named events that tests raise (for example a connection-state change). Listeners are
    // called on the thread that raises the event.
    using Listener = std::function<void(const Args&)>;
    int Listen(const std::string& event, Listener listener);
    void Unlisten(int token);
    // Returns the number of listeners that were called.
    int Raise(const std::string& event, const Args& args);

    // Text forms for the journal.
    template <typename T>
    std::string Arg(const T& value)
    {
        std::ostringstream s;
        if constexpr (std::is_enum_v<T>)
            s << static_cast<long long>(value);
        else if constexpr (std::is_same_v<T, bool>)
            s << (value ? "true" : "false");
        else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
            s << static_cast<int>(value);
        else
            s << value;
        return s.str();
    }
}
