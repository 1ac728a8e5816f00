#pragma once
// The details pane of the Jobs view: when the selected job ran, what it was for, who started it, what it
// read and where its result is, one labelled line each.

#include <cstdint>
#include <functional>
#include <string>

#include "jobs/joblist/JobList.h"

namespace qv::app {

inline constexpr std::u16string_view kJobDetailsSelectText =
    u"Select a job to see when it ran, what it was for, who started it, what it read and where its result "
    u"is.";
inline constexpr std::u16string_view kJobDetailsEmptyText =
    u"No jobs yet. Searches, exports, evidence and incident captures, archive entries and the line index of "
    u"a "
    u"large file appear here while they run - and stay, with where they came from, when they have finished "
    u"(across restarts: the last 7 days, up to 500 jobs).";

// Whether the object a reference names still exists.
using JobObjectExists = std::function<bool(const Job&, const JobRef&)>;

std::u16string jobDetailsText(const JobList& list, const Job& job, std::int64_t now,
                              const JobObjectExists& exists);
// The reference as the details pane and the menu name it, with a note when the object is gone.
std::u16string jobRefDetailsText(const JobList& list, const Job& job, const JobRef& ref,
                                 const JobObjectExists& exists);

}  // namespace qv::app
