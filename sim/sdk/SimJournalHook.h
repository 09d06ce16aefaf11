// Where the SDK library's own code reports the calls a test may want to see (the hardware
// description's accessors, the frames' parsed data). The library does not know the simulated
// device behind it: the device installs its journal here while its library loads, and until then
// the calls go unrecorded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ZelStreamsSim
{
    using JournalHook = void (*)(std::string_view op, std::vector<std::string> args);

    void SetJournalHook(JournalHook hook);

    // Reports the call `op` with its arguments to the installed journal, if any.
    void Journal(std::string_view op, std::vector<std::string> args = {});
}
