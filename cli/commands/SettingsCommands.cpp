/*
 * Prints settings and the storage location on the command line, and holds the load and save steps
 * that commands share. A settings run loads the file once, reports trouble as warnings and then
 * answers from the loaded values, so an unreadable file still gives an answer made of defaults. A
 * save takes the settings as loaded beside the settings as changed, so a caller edits a copy and
 * keeps the first as it was.
 */
#include "cli/commands/SettingsCommands.h"

#include "cli/parse/CommandModes.h"
#include "cli/run/PathChecks.h"
#include "cli/table/CommandSpec.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsRegistry.h"
#include "core/settings/SettingsSave.h"
#include "core/settings/SettingsText.h"
#include "core/text/paths/PathText.h"

namespace qv {
namespace {

// Text output is one string of `key = value` lines. The other formats go through `jsonArray` with
// a fuller record, so a field added there does not show up in the text form.
int listSettings(const cli::ParsedCommandLine& parsed, const Settings& settings, CliOutput& out) {
  const auto entries = SettingsRegistry::entries();
  if (parsed.global.output == cli::OutputFormat::Text) {
    std::u16string text;
    for (const SettingEntry& entry : entries) text += format(u"{} = {}\n", entry.key, entry.get(settings));
    out.writeOut(text);
    return cli::Success;
  }
  std::vector<CliRecord> records;
  for (const SettingEntry& entry : entries) {
    records.push_back({{"key", std::u16string(entry.key)},
                       {"value", entry.get(settings)},
                       {"type", std::u16string(entry.type)},
                       {"allowed", std::u16string(entry.allowed)},
                       {"applies", std::u16string(settingAppliesText(entry.applies))},
                       {"description", std::u16string(entry.description)}});
  }
  out.jsonArray(parsed, "settings", records, {});
  return cli::Success;
}

int getSetting(const cli::ParsedCommandLine& parsed, const Settings& settings, std::u16string_view key,
               CliOutput& out) {
  if (const SettingEntry* entry = SettingsRegistry::find(key)) {
    if (parsed.global.output == cli::OutputFormat::Text) {
      out.writeOut(entry->get(settings) + u"\n");
    } else {
      out.printObject(parsed.global.output, {{"key", std::u16string(key)},
                                             {"value", entry->get(settings)},
                                             {"type", std::u16string(entry->type)}});
    }
    return cli::Success;
  }
  // The hint for an unknown key comes from the part before its first dot: `view.colour` looks for
  // keys that start with `view`. Without a dot `find` gives npos and `substr` keeps the whole key.
  // An empty key is a prefix of every entry, so the hint then lists them all.
  const std::u16string_view section = key.substr(0, key.find(u'.'));
  std::u16string keys;
  for (const SettingEntry& entry : SettingsRegistry::entries()) {
    if (!entry.key.starts_with(section)) continue;
    if (!keys.empty()) keys += u", ";
    keys += entry.key;
  }
  const std::u16string hint = keys.empty() ? std::u16string(u"; see \"varnek settings list\"")
                                           : u" (keys in this section: " + keys + u")";
  return out.error(parsed, cli::InvalidArguments, format(u"unknown setting '{}'{}", key, hint), {}, 0);
}

}  // namespace

CliSettings loadSettingsForCli(const DataPaths& paths, SettingsProblems* problems) {
  const auto bytes = readFileBytes(paths.settingsFile, kMaxSettingsFileBytes);
  if (bytes) return CliSettings{readSettings(*bytes, problems), {}};
  CliSettings defaults;
  // A missing file is an ordinary case: `unreadable` stays empty and no warning follows. Another
  // failure keeps its reason for the caller. `problems` is left alone on both paths, since it is
  // handed only to `readSettings`.
  if (bytes.error().kind != ErrorKind::NotFound) defaults.unreadable = errorText(bytes.error());
  return defaults;
}

Status saveSettingsFromCli(const cli::CommandEnvironment& environment, const Settings& loaded,
                           const Settings& changed) {
  SettingsSaveOptions options;
  options.dataFolder = environment.dataFolder.dataFolder;
  options.lockFolder = environment.lockFolder;
  return saveSettingsFile(options, migrateInvestigationRoots(loaded), changed);
}

// An empty result means "carry on", both when there was nothing to save and when the save worked;
// a value is the exit code to return. With a `count` of 0 the file is not touched even if
// `changed` differs from `loaded`, so callers must count their edits.
std::optional<int> saveChangedSettings(const cli::ParsedCommandLine& parsed,
                                       const cli::CommandEnvironment& environment, const Settings& loaded,
                                       const Settings& changed, std::uint64_t count, CliOutput& out) {
  if (count == 0) return std::nullopt;
  const Status saved = saveSettingsFromCli(environment, loaded, changed);
  if (saved) return std::nullopt;
  return out.operationError(parsed, saved.error(), u"cannot save settings",
                            cli::statusForErrorKind(saved.error().kind));
}

int runSettingsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                       CliOutput& out) {
  const auto& request = std::get<cli::SettingsRequest>(parsed.request);
  SettingsProblems found;
  const CliSettings loaded = loadSettingsForCli(environment.dataFolder, &found);
  const Settings& settings = loaded.settings;
  // Warnings go out before the answer and leave the exit code alone: a known key in an unreadable
  // file still ends in Success, with its default value.
  if (!loaded.unreadable.empty())
    out.warning(parsed, u"settings file could not be read (" + loaded.unreadable + u"); showing defaults");
  // What the window shows in Problems for this file, said here too.
  for (const std::u16string& finding : found) out.warning(parsed, finding);
  if (request.mode == cli::modes::kSettingsList) return listSettings(parsed, settings, out);
  // Any mode other than list arrives here, so a further mode needs its own branch above.
  return getSetting(parsed, settings, request.key, out);
}

int runStorageCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                      CliOutput& out) {
  // `storage` repeats what `DataPaths` already holds, while `marker` is looked up on disk at this
  // moment, so the two can differ.
  const DataPaths& paths = environment.dataFolder;
  CliRecord record{
      {"storage", std::u16string(paths.portable ? u"portable" : u"per-user")},
      {"dataFolder", paths.dataFolder},
      {"writable", paths.writable},
      {"marker", pathExists(joinPath(paths.executableFolder, kPortableMarkerName))},
      {"problem", paths.problem.empty() ? CliValue() : CliValue(paths.problem)},
  };
  out.printObject(parsed.global.output, record);
  return cli::Success;
}

}  // namespace qv
