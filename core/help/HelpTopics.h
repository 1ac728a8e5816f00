#pragma once
// The user Help: one HTML page per topic, in a "help" folder beside the executable (or one level above
// it, or in share/varnek/help of the prefix it is installed in) and published at the online help's
// base address.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::array<std::u16string_view, 27> kHelpTopics{
    u"index",
    u"getting-started",
    u"viewing-logs",
    u"search",
    u"explorer",
    u"inspector",
    u"bottom-panel",
    u"alerts-and-monitoring",
    u"conditional-monitoring",
    u"file-fingerprints",
    u"saving-evidence",
    u"forensic-mode",
    u"windows-event-log",
    u"metrics",
    u"custom-formats",
    u"local-configuration",
    u"mcp",
    u"ai-access",
    u"ai-data-protection",
    u"ai-investigation-activity",
    u"windows",
    u"settings",
    u"windows-integration",
    u"data-and-privacy",
    u"keyboard-shortcuts",
    u"command-line",
    u"troubleshooting",
};

// Exact comparison: topic names are lower-case page names.
bool isKnownHelpTopic(std::u16string_view topic);

// The local pages to try, in order: "<folder>/help/<topic>.html", then the same below the folder's
// parent when the folder has one, then "<parent>/share/varnek/help/<topic>.html" (the installed
// layout). Trailing separators of the folder are ignored.
std::vector<std::u16string> helpFileCandidates(std::u16string_view executableFolder,
                                               std::u16string_view topic);

// "<base>/<topic>.html" (no second "/" when the base ends with one); empty when the base is empty.
std::u16string onlineHelpAddress(std::u16string_view baseAddress, std::u16string_view topic);

}  // namespace qv
