#pragma once
// The settings, start-up and storage commands, and how every headless command reads and writes
// settings.ini.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"
#include "core/base/Result.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsMap.h"

namespace qv {

// The settings a headless command works with: the defaults when the file is missing or unreadable, and
// then the reason of a failure other than a missing file.
struct CliSettings {
  Settings settings;
  std::u16string unreadable;
};
CliSettings loadSettingsForCli(const DataPaths& paths, SettingsProblems* problems = nullptr);
// Writes `changed` under the configuration lock, merged with what another process saved since `loaded`
// was read. Fails with TimedOut when the lock stays busy.
Status saveSettingsFromCli(const cli::CommandEnvironment& environment, const Settings& loaded,
                           const Settings& changed);

// Saves `changed` when `count` items changed; the exit code of a failed save ("cannot save settings"),
// else nothing.
std::optional<int> saveChangedSettings(const cli::ParsedCommandLine& parsed,
                                       const cli::CommandEnvironment& environment, const Settings& loaded,
                                       const Settings& changed, std::uint64_t count, CliOutput& out);

int runSettingsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                       CliOutput& out);
int runAutostartCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                        CliOutput& out);
// "integration status", "integration remove-all" and "integration <component> <action>".
int runIntegrationCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out);
int runStorageCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                      CliOutput& out);

}  // namespace qv
