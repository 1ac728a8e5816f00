// The captions of the tabs: file names told apart by their folders, archive entries with their archive,
// event logs by their channel or file, metrics by their document's name.

#include <algorithm>

#include "formats/naming/DistinctPathNames.h"
#include "workspace/model/LastPathPart.h"
#include "workspace/model/Workspace.h"

namespace qv {
namespace {

constexpr std::size_t kMaxEntryCaption = 120;

// An entry's name comes from inside an archive: no control characters or separators reach the
// caption, and it stays short. (Windows device names mean nothing here.)
std::u16string safeEntryName(std::u16string_view name) {
  std::u16string safe(name.substr(0, kMaxEntryCaption));
  std::replace_if(
      safe.begin(), safe.end(), [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'/'; }, u'_');
  return safe;
}

std::u16string archiveEntryCaption(const CompressedMemberRef& member) {
  const std::u16string archive(lastPathPart(member.archivePath));
  if (member.entry.empty()) return archive;
  return safeEntryName(lastPathPart(member.entry)) + u" [" + archive + u"]";
}

}  // namespace

void Workspace::refreshDisplayNames() {
  std::map<std::uint32_t, std::u16string> names;
  std::vector<std::u16string> paths;
  std::vector<std::pair<std::uint32_t, std::size_t>> fileViews;  // view id, index into paths
  for (const auto& [viewId, view] : views_) {
    if (const EventLogSession* document = findEntry(view->documentId)) {
      names[viewId] = eventChannelDisplayName(document->source());
      continue;
    }
    if (const MetricsDocument* document = documentById(view->documentId)) {
      names[viewId] = document->tabTitle();
      continue;
    }
    const DocumentSession* session = findEntryById(view->documentId);
    if (!session) continue;
    if (const auto& member = session->options().archiveMember) {
      names[viewId] = archiveEntryCaption(*member);
      continue;
    }
    const auto known = std::find(paths.begin(), paths.end(), session->path());
    fileViews.emplace_back(viewId, static_cast<std::size_t>(known - paths.begin()));
    if (known == paths.end()) paths.push_back(session->path());
  }
  const std::vector<std::u16string> distinct = distinctPathNames(paths);
  for (const auto& [viewId, index] : fileViews) names[viewId] = distinct[index];
  displayNames_ = std::move(names);
}

}  // namespace qv
