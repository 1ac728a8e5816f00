/*
 * Clears old evidence copies out of a folder in two passes. The first gathers the subfolders whose
 * names fit, with their ages; the second keeps those too young or in use, checks the contents of
 * the rest, deletes their files one by one and then the emptied folder. A folder whose contents
 * can't be confirmed is counted as kept.
 */
#include "core/system/EvidenceCopies.h"

#include <unistd.h>

#include <algorithm>

#include "core/files/FileHelpers.h"
#include "core/files/OutputRootFiles.h"
#include "core/system/FileCalls.h"
#include "core/system/FolderEntries.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr std::string_view kPartial = ".partial";
constexpr std::uint64_t kMaxBundleBytes = 65'536;
constexpr std::string_view kBundleKind = R"({"kind":"varnek.incidentBundle")";

std::string_view occurrenceOf(std::string_view name) {
  return name.ends_with(kPartial) ? name.substr(0, name.size() - kPartial.size()) : name;
}

// A file the program writes into a copy has to be matched here, or the copies that hold it count
// as foreign and stay.
bool isBundleFileName(std::string_view name) {
  return name == "manifest.json" || name == "bundle.json" || name == "README.txt" ||
         name.starts_with("item-") || (name.starts_with("trace-") && name.ends_with(".csv"));
}

struct CopyFolder {
  std::string name;
  std::int64_t ageTicks = 0;
};

// The files of a copy when every entry is one the program writes there; nothing otherwise.
std::optional<std::vector<std::pair<std::string, std::uint64_t>>> copyFiles(std::u16string_view path) {
  std::vector<std::pair<std::string, std::uint64_t>> files;
  bool foreign = false;
  const Status listed = sys::forEachFolderEntry(
      path, "removeEvidenceCopies", [&](std::string_view name, const sys::FileFacts& facts) {
        // One unknown entry, or a file beyond kMaxEvidenceCopyFiles, rules out the whole folder.
        // An empty folder still gives a list, just an empty one.
        if (!facts.isRegular() || !isBundleFileName(name) || files.size() >= kMaxEvidenceCopyFiles) {
          foreign = true;
          return false;
        }
        files.emplace_back(std::string(name), facts.size);
        return true;
      });
  if (!listed || foreign) return std::nullopt;
  return files;
}

// The bundle proves the folder is the program's copy of this occurrence.
bool isBundleOfOccurrence(std::u16string_view path, std::string_view occurrence) {
  const auto text = readFileBytes(joinPath(path, u"bundle.json"), kMaxBundleBytes);
  if (!text) return false;
  // This is a text search, not a JSON parse: "kind" must directly follow the brace and no space
  // may follow the colons, so it depends on how the bundle is written.
  return text->find(kBundleKind) != std::string::npos &&
         text->find("\"occurrence\":\"" + std::string(occurrence) + "\"") != std::string::npos;
}

}  // namespace

bool isEvidenceCopyName(std::string_view name) {
  const std::string_view occurrence = occurrenceOf(name);
  // The suffix is already cut off, so "0123456789abcdef.partial" passes too; upper-case letters
  // don't.
  return occurrence.size() == 16 && std::all_of(occurrence.begin(), occurrence.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

TemporaryItemsOutcome removeEvidenceCopies(std::u16string_view folder, std::int64_t minAgeTicks,
                                           const std::vector<std::u16string>& pathsInUse,
                                           std::int64_t nowTicks) {
  TemporaryItemsOutcome outcome;
  std::vector<CopyFolder> candidates;
  std::size_t looked = 0;
  (void)sys::forEachFolderEntry(
      folder, "removeEvidenceCopies", [&](std::string_view name, const sys::FileFacts& facts) {
        if (facts.isDirectory() && !facts.isLink() && isEvidenceCopyName(name)) {
          // The later time counts, so either a recent write or a recent creation makes the copy
          // young.
          const std::int64_t newest = std::max(facts.lastWriteTicks(), facts.creationTicks().value_or(0));
          candidates.push_back({std::string(name), nowTicks - newest});
        }
        // Counts every entry looked at, not just the matching ones.
        return ++looked < kMaxEvidenceCopyEntries;
      });
  for (const CopyFolder& candidate : candidates) {
    const std::u16string path = joinPath(folder, utf8ToUtf16(candidate.name));
    // The added "/" keeps a path inside "0123456789abcdef.partial" from also holding back
    // "0123456789abcdef".
    const bool shown = std::any_of(pathsInUse.begin(), pathsInUse.end(),
                                   [&](const std::u16string& used) { return used.starts_with(path + u"/"); });
    if (candidate.ageTicks < minAgeTicks || shown) {
      ++outcome.kept;
      continue;
    }
    const auto files = copyFiles(path);
    const bool partial = std::string_view(candidate.name).ends_with(kPartial);
    // A partial copy may not have its bundle.json yet, so its name and file names have to do.
    if (!files || (!partial && !isBundleOfOccurrence(path, occurrenceOf(candidate.name)))) {
      ++outcome.kept;
      continue;
    }
    std::uint64_t bytes = 0;
    bool removedAll = true;
    for (const auto& [name, size] : *files) {
      if (deleteFileChecked(joinPath(path, utf8ToUtf16(name))))
        bytes += size;
      else
        removedAll = false;
    }
    // The folder goes only after all its files did; otherwise the copy counts as kept and its
    // deleted bytes stay out of the total.
    if (removedAll && removeEmptyFolder(path)) {
      ++outcome.removed;
      outcome.bytes += bytes;
    } else {
      ++outcome.kept;
    }
  }
  return outcome;
}

}  // namespace qv
