/*
 * Process-wide scripting and recording for the simulated device: one State behind one mutex holds
 * scripted failures, scripted empty results, values, the journal, live counters and listeners.
 * ScriptFailure, ScriptEmpty, SetValue and ClearValue reject any key that DeclareKeys has not
 * declared. Call journals an operation when journaling is on, then asks Scripted for its error.
 * Atomic flags let calls skip the lock when nothing is scripted. The value getters fall back when
 * a key is missing or has the wrong type, and Raise passes events to listeners outside the lock.
 */
#include "SimCore.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "SimJournalHook.h"

namespace ZelSim
{
    namespace
    {
        // A positive count is used up one call at a time; a negative count never expires.
        // ScriptFailure never stores a count of 0.
        struct Failure
        {
            int code;
            std::string text;
            int count; // < 0: every call
        };

        struct State
        {
            std::mutex mutex;
            // Only operations with something scripted have an entry.
            std::map<std::string, std::deque<Failure>, std::less<>> failures;
            // Maps an operation to its remaining empty results; a negative count applies to every
            // call.
            std::map<std::string, int, std::less<>> empties;
            std::map<std::string, Value> values;
            std::vector<JournalEntry> journal;
            std::map<std::string, LiveCount> live;
            // Tokens come from nextToken and only grow, so Raise visits listeners in the order
            // they registered.
            std::map<int, std::pair<std::string, Listener>> listeners;
            // The first token handed out is 1.
            int nextToken = 1;
        };

        // Never destroyed: SDK threads may still report while the process exits.
        State& state()
        {
            static State* s = new State();
            return *s;
        }

        // Read without the state's lock, before anything else, by every call of the stand-in.
        std::atomic<bool> gJournaling{false};
        // Whether any failure or empty result is scripted; kept under the state's lock.
        std::atomic<bool> gScripted{false};
        // Counts the changes of the values; changed under the state's lock.
        std::atomic<uint64_t> gValuesVersion{1};

        // Called under the lock after each change to failures or empties, so the flag matches the
        // maps.
        void NoteScripted(const State& s)
        {
            gScripted.store(!s.failures.empty() || !s.empties.empty(), std::memory_order_release);
        }

        // Filled while the library loads, read-only afterwards; never destroyed, like the state.
        std::set<std::string>& known(KeyKind kind)
        {
            // Index 0 holds value keys and index 1 holds operations.
            static auto* keys = new std::set<std::string>[2];
            return keys[kind == KeyKind::Value ? 0 : 1];
        }

        void RequireKnown(KeyKind kind, const std::string& key)
        {
            if (!KnownKey(kind, key))
                throw std::invalid_argument(std::string(kind == KeyKind::Value ? "unknown value key '"
                                                                               : "unknown operation '") +
                                            key + "': the simulated device does not read it");
        }
    }

    void DeclareKeys(KeyKind kind, const Args& keys)
    {
        known(kind).insert(keys.begin(), keys.end());
    }

    bool KnownKey(KeyKind kind, const std::string& key) { return known(kind).count(key) != 0; }

    void SetJournaling(bool on) { gJournaling.store(on, std::memory_order_release); }

    bool Journaling() { return gJournaling.load(std::memory_order_acquire); }

    // The flag is tested before the lock, so calls made while journaling is off cost no locking.
    // Entries appear in the order the lock was taken.
    void Record(std::string_view op, Args args)
    {
        if (!Journaling())
            return;
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.journal.push_back({std::string(op), std::move(args)});
    }

    namespace
    {
        // The SDK library's own code journals here too, from the moment the library is loaded.
        [[maybe_unused]] const bool kSdkJournalHooked = (ZelStreamsSim::SetJournalHook(&Record), true);
    }

    // The call is journaled before the script is asked, so failing calls still appear in the
    // journal.
    ZelDev::CZelError Call(std::string_view op, Args args)
    {
        Record(op, std::move(args));
        return Scripted(op);
    }

    // Only the front failure of the operation's queue answers. For example, ScriptFailure(op, 5,
    // "", 2) then ScriptFailure(op, 7, "x", -1): calls 1 and 2 return code 5, and every later call
    // returns 7 with "x".
    ZelDev::CZelError Scripted(std::string_view op)
    {
        if (!gScripted.load(std::memory_order_acquire))
            return ZelDev::CZelError(0);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.failures.find(op);
        if (it == s.failures.end())
            return ZelDev::CZelError(0);
        Failure& f = it->second.front();
        ZelDev::CZelError result = f.text.empty() ? ZelDev::CZelError(f.code) : ZelDev::CZelError(f.code, f.text);
        // A spent entry is popped. When its queue empties, the operation is erased and the flag is
        // recomputed.
        if (f.count > 0 && --f.count == 0)
        {
            it->second.pop_front();
            if (it->second.empty())
            {
                s.failures.erase(it);
                NoteScripted(s);
            }
        }
        return result;
    }

    void ScriptFailure(const std::string& op, int code, const std::string& text, int count)
    {
        RequireKnown(KeyKind::Operation, op);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A count of 0 drops every failure queued for the operation.
        if (count == 0)
            s.failures.erase(op);
        else
            s.failures[op].push_back({code, text, count});
        NoteScripted(s);
    }

    void ScriptEmpty(const std::string& op, int count)
    {
        RequireKnown(KeyKind::Operation, op);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (count == 0)
            s.empties.erase(op);
        else
            s.empties[op] = count;
        NoteScripted(s);
    }

    // Each true result consumes one use. For example, a count of 2 gives true, true, then false.
    bool TakeEmpty(std::string_view op)
    {
        if (!gScripted.load(std::memory_order_acquire))
            return false;
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.empties.find(op);
        if (it == s.empties.end())
            return false;
        if (it->second > 0 && --it->second == 0)
        {
            s.empties.erase(it);
            NoteScripted(s);
        }
        return true;
    }

    void SetValue(const std::string& key, Value value)
    {
        RequireKnown(KeyKind::Value, key);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.values[key] = std::move(value);
        // ValuesVersion reports this counter, so a caller can tell whether any value changed since
        // an earlier read.
        gValuesVersion.fetch_add(1);
    }

    void ClearValue(const std::string& key)
    {
        RequireKnown(KeyKind::Value, key);
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.values.erase(key);
        gValuesVersion.fetch_add(1);
    }

    // Declared keys, live counters, listeners and the journaling flag survive a reset.
    void Reset()
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.failures.clear();
        s.empties.clear();
        s.values.clear();
        s.journal.clear();
        NoteScripted(s);
        gValuesVersion.fetch_add(1);
    }

    bool GetValue(const std::string& key, Value& out)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.values.find(key);
        if (it == s.values.end())
            return false;
        out = it->second;
        return true;
    }

    // A real is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2; a text or list gives the
    // fallback.
    long long GetInt(const std::string& key, long long fallback)
    {
        Value v;
        if (!GetValue(key, v))
            return fallback;
        if (auto p = std::get_if<long long>(&v))
            return *p;
        if (auto p = std::get_if<double>(&v))
            return static_cast<long long>(*p);
        return fallback;
    }

    double GetDouble(const std::string& key, double fallback)
    {
        Value v;
        if (!GetValue(key, v))
            return fallback;
        if (auto p = std::get_if<double>(&v))
            return *p;
        if (auto p = std::get_if<long long>(&v))
            return static_cast<double>(*p);
        return fallback;
    }

    std::string GetString(const std::string& key, const std::string& fallback)
    {
        Value v;
        if (!GetValue(key, v))
            return fallback;
        if (auto p = std::get_if<std::string>(&v))
            return *p;
        return fallback;
    }

    std::vector<double> GetList(const std::string& key, const std::vector<double>& fallback)
    {
        Value v;
        if (!GetValue(key, v))
            return fallback;
        if (auto p = std::get_if<std::vector<double>>(&v))
            return *p;
        return fallback;
    }

    uint64_t ValuesVersion() { return gValuesVersion.load(); }

    // A missing key means no wait. A negative value holds the caller, polling once a millisecond,
    // until the value becomes 0 or more; that many milliseconds are then slept. For example, -1
    // later set to 50 waits for the change, then 50 ms.
    void TakeTime(const std::string& key)
    {
        long long ms = GetInt(key, 0);
        while (ms < 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ms = GetInt(key, 0);
        }
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    // Returns a copy, so the caller reads it without the lock.
    std::vector<JournalEntry> Journal()
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        return s.journal;
    }

    void ClearJournal()
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.journal.clear();
    }

    // Creates a zero counter on first use. Callers then use its fetch_add and load without the
    // state's lock.
    LiveCount& LiveCounter(const std::string& kind)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // A map's elements stay where they are: the counter outlives every lookup.
        return s.live.try_emplace(kind, 0).first->second;
    }

    void CountLive(const std::string& kind, int delta) { LiveCounter(kind).fetch_add(delta); }

    long long Live(const std::string& kind) { return LiveCounter(kind).load(); }

    int Listen(const std::string& event, Listener listener)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        int token = s.nextToken++;
        s.listeners[token] = {event, std::move(listener)};
        return token;
    }

    void Unlisten(int token)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.listeners.erase(token);
    }

    // Matching listeners are copied under the lock and called after it is released, so a listener
    // may Listen, Unlisten or Raise without deadlock. A listener removed after the copy still runs
    // once. Returns how many listeners were called.
    int Raise(const std::string& event, const Args& args)
    {
        std::vector<Listener> targets;
        {
            State& s = state();
            std::lock_guard<std::mutex> lock(s.mutex);
            for (auto& [token, entry] : s.listeners)
                if (entry.first == event)
                    targets.push_back(entry.second);
        }
        for (auto& listener : targets)
            listener(args);
        return static_cast<int>(targets.size());
    }
}
