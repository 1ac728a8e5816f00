/*
 * Lists, adds or removes favorite folders in the stored settings. Edits are made on a copy, and
 * saveChangedSettings gets both the loaded and the changed settings with the number of changes. An
 * add is checked as a whole before the first edit, so one refused path or a passed limit leaves
 * everything as it was.
 */
#include <algorithm>

#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "core/base/Format.h"
#include "ipc/dispatch/PlaceListLimits.h"
#include "ipc/dispatch/PlacePathCheck.h"

namespace qv {
int runFavoritesCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                        CliOutput& out) {
  const auto& request = std::get<cli::FavoritesRequest>(parsed.request);
  if (request.mode == cli::modes::kFavoritesOpen) return out.notImplemented(parsed, u"favorites open", false);
  const Settings loaded = loadSettingsForCli(environment.dataFolder).settings;
  Settings changed = loaded;
  auto& favorites = changed.favoriteFolders;

  if (request.mode == cli::modes::kFavoritesList) {
    std::vector<CliRecord> records;
    for (const auto& folder : favorites) records.push_back({{"path", folder}});
    out.jsonArray(parsed, "favorites", records, {});
    return cli::Success;
  }

  if (request.mode == cli::modes::kFavoritesAdd) {
    if (const auto refusal = checkPlacePaths(IpcKind::AddFavorites, request.folders))
      return out.error(parsed, cli::FileNotFound, refusal->text, {}, 0);
    if (const auto limit = checkFavoriteFoldersLimit(favorites, request.folders); !limit)
      return out.error(parsed, cli::InvalidArguments, limit.problem(), {}, 0);
  }
  std::uint64_t count = 0;
  // The list is searched afresh for each folder, so adding the same new folder twice in one
  // command counts 1, and no iterator is used after push_back or erase has made it invalid.
  for (const auto& folder : request.folders) {
    // Paths name the same folder only when equal: Linux names are case-sensitive.
    const auto found = std::find(favorites.begin(), favorites.end(), folder);
    if (request.mode == cli::modes::kFavoritesAdd) {
      if (found != favorites.end()) continue;
      favorites.push_back(folder);
      ++count;
    } else if (found == favorites.end()) {
      // Only a warning: the remaining folders are still removed.
      out.warning(parsed, format(u"not in Favorites: {}", folder));
    } else {
      favorites.erase(found);
      ++count;
    }
  }
  // A value here is the exit code of a save that failed, so the closing line is written only
  // without one.
  if (auto failed = saveChangedSettings(parsed, environment, loaded, changed, count, out)) return *failed;
  out.writeLine(parsed, format(u"{} {} favorite folder(s).",
                               request.mode == cli::modes::kFavoritesAdd ? u"Added" : u"Removed", count));
  return cli::Success;
}

}  // namespace qv
