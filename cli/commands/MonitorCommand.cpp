/*
 * Lists, adds and removes the monitored files kept in the settings. A change is made on a copy of
 * the loaded settings, one requested path after another, and the copy is then saved in a single
 * step. Requests that break the path rules or the limit are refused before the copy is made, and
 * starting with the session is arranged only once the save has succeeded.
 */
#include <algorithm>

#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "cli/run/PathChecks.h"
#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "ipc/dispatch/PlaceListLimits.h"
#include "ipc/dispatch/PlacePathCheck.h"

namespace qv {
namespace {

// An entry without a stored format is shown as "auto", the counterpart of newSource leaving the
// format empty when the request names none.
int listMonitored(const cli::ParsedCommandLine& parsed, const Settings& settings, CliOutput& out) {
  std::vector<CliRecord> records;
  for (const MonitoredSource& source : settings.monitoredSources) {
    records.push_back(
        {{"path", source.path},
         {"enabled", source.enabled},
         {"format", source.format.empty() ? std::u16string(u"auto") : source.format},
         {"encoding", std::u16string(encodingSettingName(source.encoding))},
         {"rotation", std::u16string(source.followOriginal ? u"follow-original" : u"follow-name")},
         {"refresh", pollModeText(source.refresh)}});
  }
  out.jsonArray(parsed, "monitoredSources", records, {"enabled", "path"});
  return cli::Success;
}

MonitoredSource newSource(const cli::MonitorRequest& request, const std::u16string& path,
                          const Settings& settings) {
  MonitoredSource source;
  source.path = path;
  source.enabled = true;
  if (request.format) source.format = formatIdText(*request.format);
  source.encoding = request.encoding.value_or(0);
  // The request wins over the settings: rotation 1 follows the original file and any other given
  // value follows the name, even when the settings' policy is 1. The policy decides only if the
  // request gives no rotation.
  source.followOriginal = request.rotation ? *request.rotation == 1 : settings.rotation.policy == 1;
  return source;
}

}  // namespace

int runMonitoredFilesCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                             CliOutput& out) {
  const auto& request = std::get<cli::MonitorRequest>(parsed.request);
  const Settings loaded = loadSettingsForCli(environment.dataFolder).settings;
  if (request.mode == cli::modes::kMonitorList) return listMonitored(parsed, loaded, out);
  if (request.mode != cli::modes::kMonitorAdd && request.mode != cli::modes::kMonitorRemove) {
    return out.notImplemented(parsed, u"monitor (this action)", false);
  }
  if (request.mode == cli::modes::kMonitorAdd) {
    if (const auto refusal = checkPlacePaths(IpcKind::MonitorFiles, request.files))
      return out.error(parsed, cli::InvalidArguments, refusal->text, {}, 0);
    if (const auto limit = checkMonitoredFilesLimit(loaded.monitoredSources, request.files); !limit)
      return out.error(parsed, cli::InvalidArguments, limit.problem(), {}, 0);
  }
  // loaded stays unchanged, because saveChangedSettings takes the settings from before and after
  // the change.
  Settings changed = loaded;
  auto& sources = changed.monitoredSources;
  std::uint64_t count = 0;
  // The search is repeated for each path, since push_back and erase invalidate earlier iterators.
  // It also means that a path named twice in one add finds its own new entry and does not create a
  // second one.
  for (const auto& path : request.files) {
    // Exact comparison: two files whose names differ in case are two files here.
    const auto found =
        std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.path == path; });
    if (request.mode == cli::modes::kMonitorAdd) {
      if (!pathExists(path))
        out.warning(parsed, format(u"{} does not exist yet; Varnek will wait for it", path));
      // Adding a path that is already monitored replaces its entry in place: the position is kept,
      // but format, encoding and rotation are set anew from this request.
      if (found != sources.end()) {
        *found = newSource(request, path, loaded);
      } else {
        sources.push_back(newSource(request, path, loaded));
      }
      ++count;
    } else if (found == sources.end()) {
      // An unknown path is only a warning and the others are still removed: of two paths with one
      // unknown, the count is 1.
      out.warning(parsed, format(u"not monitored: {}", path));
    } else {
      sources.erase(found);
      ++count;
    }
  }
  // A value here is the exit code of a save that failed; returning it skips both the "Saved" line
  // and the autostart step.
  if (auto failed = saveChangedSettings(parsed, environment, loaded, changed, count, out)) return *failed;
  out.writeLine(parsed, format(u"{} {} monitored file(s).",
                               request.mode == cli::modes::kMonitorAdd ? u"Saved" : u"Removed", count));
  if (request.mode == cli::modes::kMonitorAdd && request.startup)
    return enableAutostartForMonitoring(parsed, environment, out);
  return cli::Success;
}

}  // namespace qv
