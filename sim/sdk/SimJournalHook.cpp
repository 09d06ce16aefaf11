#include "SimJournalHook.h"

#include <atomic>
#include <utility>

namespace ZelStreamsSim
{
    namespace
    {
        // Constant-initialised, so a hook installed while another part of the library loads is
        // never overwritten by this one's initialisation.
        std::atomic<JournalHook> gHook{nullptr};
    }

    void SetJournalHook(JournalHook hook) { gHook.store(hook, std::memory_order_release); }

    void Journal(std::string_view op, std::vector<std::string> args)
    {
        if (JournalHook hook = gHook.load(std::memory_order_acquire))
            hook(op, std::move(args));
    }
}
