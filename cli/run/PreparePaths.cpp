// Making a request's paths absolute before it leaves this process, and expanding file lists.

#include <algorithm>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Suggestions.h"
#include "cli/run/CommandRunner.h"
#include "cli/run/PathChecks.h"
#include "cli/run/UnknownCommandWord.h"
#include "core/base/Format.h"
#include "core/system/FileFacts.h"
#include "core/system/RegularFile.h"
#include "core/text/find/Wildcard.h"
#include "core/text/numbers/NumberText.h"
#include "search/estimate/ScopeFiles.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

using Expansion = std::variant<std::vector<std::u16string>, cli::CliError>;

// A FIFO, socket or device named as a log is left out here, before a window is asked to read it, and
// said in `warnings`; a missing file is left to the command, which may wait for it to appear. Refused
// when it was all there was to open.
std::optional<cli::CliError> leaveOutNonRegularFiles(std::vector<std::u16string>& files,
                                                     std::vector<std::u16string>& warnings) {
  std::optional<cli::CliError> first;
  std::vector<std::u16string> kept;
  for (std::u16string& file : files) {
    auto facts = sys::factsOfPath(file, true, "command line file");
    const Status regular = facts ? sys::regularFileMode(facts->mode, "command line file") : ok();
    // A folder is the window's to answer.
    if (regular || regular.error().kind == ErrorKind::IsFolder) {
      kept.push_back(std::move(file));
      continue;
    }
    cli::CliError refusal{format(u"{}: {}", file, errorText(regular.error())),
                          {},
                          cli::statusForErrorKind(regular.error().kind)};
    warnings.push_back(refusal.message + u" - left out");
    if (!first) first = std::move(refusal);
  }
  files = std::move(kept);
  if (files.empty() && first) {
    warnings.clear();
    return first;
  }
  return std::nullopt;
}

}  // namespace

void makePathAbsolute(std::u16string& path) {
  if (!path.empty()) path = fullReferencePath(path);
}

// The same expansion as the search scope's, so that a pattern names the same files everywhere.
Expansion expandFileArguments(const std::vector<std::u16string>& arguments, bool wildcards) {
  std::vector<std::u16string> files = arguments;
  if (std::optional<ScopeFilesFailure> failure = listScopeFileArgs(files, wildcards)) {
    return cli::CliError{std::move(failure->message), {}, cli::statusForErrorKind(failure->kind)};
  }
  return files;
}

}  // namespace qv

namespace qv::cli {

std::optional<CliError> checkImplicitOpen(ParsedCommandLine& parsed, std::vector<std::u16string>& files) {
  if (parsed.implicitOpen && files.size() == 1) {
    const std::u16string& word = files.front();
    if (isBareMissingWord(word)) {
      if (auto suggestion = suggestCommand(word)) return unknownCommandError(word, suggestion);
    }
  }
  auto expanded = expandFileArguments(files, true);
  if (auto* error = std::get_if<CliError>(&expanded)) return *error;
  files = std::move(std::get<std::vector<std::u16string>>(expanded));
  return leaveOutNonRegularFiles(files, parsed.warnings);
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
