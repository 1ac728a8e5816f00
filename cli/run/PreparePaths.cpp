// Making a request's paths absolute before it leaves this process, and expanding file lists.

#include <algorithm>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Suggestions.h"
#include "cli/run/CommandRunner.h"
#include "cli/run/PathChecks.h"
#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/text/NumberText.h"
#include "core/text/PathText.h"
#include "core/text/Wildcard.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

constexpr std::size_t kMaxExpandedFiles = 4096;

using Expansion = std::variant<std::vector<std::u16string>, cli::CliError>;

std::optional<cli::CliError> expandPattern(const std::u16string& argument,
                                           std::vector<std::u16string>& files) {
  const std::u16string absolute = fullPathName(argument);
  const std::size_t slash = absolute.rfind(u'/');
  const std::u16string folder = slash == 0 ? std::u16string(u"/") : absolute.substr(0, slash);
  const std::u16string pattern = absolute.substr(slash + 1);
  if (hasWildcards(folder)) {
    return cli::CliError{format(u"wildcards are only supported in the file name: {}", argument), {}};
  }
  std::vector<std::u16string> matches;
  const auto listed = listMatching(folder, pattern, [&](const FileEntry& entry) {
    matches.push_back(joinPath(folder, entry.name));
    return matches.size() <= kMaxExpandedFiles;
  });
  if (!listed) {
    return cli::CliError{format(u"cannot list {}: {}", folder, errorText(listed.error())),
                         {},
                         cli::statusForErrorKind(listed.error().kind)};
  }
  if (matches.empty()) return cli::CliError{format(u"no files match {}", argument), {}, cli::FileNotFound};
  std::sort(matches.begin(), matches.end());
  files.insert(files.end(), matches.begin(), matches.end());
  return std::nullopt;
}

}  // namespace

void makePathAbsolute(std::u16string& path) {
  if (!path.empty()) path = fullPathName(path);
}

Expansion expandFileArguments(const std::vector<std::u16string>& arguments, bool wildcards) {
  std::vector<std::u16string> files;
  for (const std::u16string& argument : arguments) {
    const std::size_t member = argument.find(kMemberSeparator);
    if (member != std::u16string::npos && member > 0) {
      files.push_back(fullPathName(argument.substr(0, member)) + argument.substr(member));
    } else if (!hasWildcards(argument)) {
      files.push_back(fullPathName(argument));
    } else if (!wildcards) {
      return cli::CliError{format(u"wildcards are only supported in the file name: {}", argument), {}};
    } else if (auto error = expandPattern(argument, files)) {
      return *error;
    }
    if (files.size() > kMaxExpandedFiles) {
      return cli::CliError{format(u"{} matches too many files (limit {})", argument, kMaxExpandedFiles), {}};
    }
  }
  return files;
}

}  // namespace qv

namespace qv::cli {

std::optional<CliError> checkImplicitOpen(const ParsedCommandLine& parsed,
                                          std::vector<std::u16string>& files) {
  if (parsed.implicitOpen && files.size() == 1) {
    const std::u16string& word = files.front();
    const bool bare = word.find_first_of(u"\\/:.*?") == std::u16string::npos;
    if (bare && !pathExists(fullPathName(word))) {
      if (auto suggestion = suggestCommand(word)) {
        return CliError{
            format(
                u"unknown command '{}' - did you mean '{}'? (to open a file with this name: varnek open {})",
                word, *suggestion, word),
            {}};
      }
    }
  }
  auto expanded = expandFileArguments(files, true);
  if (auto* error = std::get_if<CliError>(&expanded)) return *error;
  files = std::move(std::get<std::vector<std::u16string>>(expanded));
  return std::nullopt;
}

std::optional<CliError> prepareCommandPaths(ParsedCommandLine& parsed) {
  Request& request = parsed.request;
  if (auto* open = std::get_if<OpenRequest>(&request)) return checkImplicitOpen(parsed, open->files);
  if (auto* folder = std::get_if<FolderRequest>(&request)) makePathAbsolute(folder->path);
  if (auto* exportRequest = std::get_if<ExportRequest>(&request)) {
    makePathAbsolute(exportRequest->destination);
    auto expanded = expandFileArguments(exportRequest->sources, true);
    if (auto* error = std::get_if<CliError>(&expanded)) return *error;
    exportRequest->sources = std::move(std::get<std::vector<std::u16string>>(expanded));
  }
  if (auto* monitor = std::get_if<MonitorRequest>(&request)) {
    auto expanded = expandFileArguments(monitor->files, monitor->mode == modes::kMonitorAdd);
    if (auto* error = std::get_if<CliError>(&expanded)) return *error;
    monitor->files = std::move(std::get<std::vector<std::u16string>>(expanded));
  }
  if (auto* favorites = std::get_if<FavoritesRequest>(&request)) {
    for (auto& folder : favorites->folders) {
      if (favorites->mode == modes::kFavoritesOpen && parseDecimalU64(folder)) continue;
      makePathAbsolute(folder);
    }
  }
  if (auto* formats = std::get_if<FormatsRequest>(&request)) {
    makePathAbsolute(formats->file);
    makePathAbsolute(formats->folder);
  }
  if (auto* search = std::get_if<SearchRequest>(&request)) {
    // A path with wildcards stays a pattern for the search to match.
    for (std::vector<std::u16string>* list : {&search->paths, &search->files, &search->folders}) {
      for (std::u16string& path : *list) {
        if (!hasWildcards(path)) makePathAbsolute(path);
      }
    }
  }
  return std::nullopt;
}

}  // namespace qv::cli
