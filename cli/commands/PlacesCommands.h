#pragma once
// The commands over the user's places: recent files and folders, favourite folders, monitored files.

#include <string_view>

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"
#include "core/settings/RecentLists.h"
#include "core/settings/Settings.h"

namespace qv {

struct RecentLists {
  RecentList files;
  RecentList folders;
};

// recent.txt: a header line, then one JSON object per entry ("t" file or folder, "path", "utc",
// "count", "fid"). Lines that cannot be read are skipped.
RecentLists readRecentLists(std::string_view text, std::uint64_t filesLimit, std::uint64_t foldersLimit);
// Empty lists when the file cannot be read.
RecentLists loadRecentListsForCli(const DataPaths& paths, const Settings& settings);

int runRecentCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                     CliOutput& out);
int runFavoritesCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                        CliOutput& out);
int runMonitoredFilesCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                             CliOutput& out);
// Registers start with the session in tray mode unless it is registered already.
int enableAutostartForMonitoring(const cli::ParsedCommandLine& parsed,
                                 const cli::CommandEnvironment& environment, CliOutput& out);

}  // namespace qv
