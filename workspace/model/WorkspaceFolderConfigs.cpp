// The folder configuration files the open documents were read with, and choosing their formats again
// once one of those files changed.

#include <unordered_map>
#include <unordered_set>

#include "workspace/model/Workspace.h"

namespace qv {
namespace {

bool folderConfigStampChanged(const LocalConfigStamp& kept, const LocalConfigStamp& fresh) {
  return kept.exists != fresh.exists || kept.lastWrite != fresh.lastWrite || kept.size != fresh.size;
}

}  // namespace

// Paths compare exactly: on Linux ".varnek" files whose names differ in case are two files.
std::vector<std::u16string> Workspace::folderConfigPaths() const {
  std::vector<std::u16string> paths;
  std::unordered_set<std::u16string> seen;
  for (const auto& [id, session] : fileDocuments_)
    for (const LocalConfigStamp& stamp : session->detected().configStamps)
      if (seen.insert(stamp.path).second) paths.push_back(stamp.path);
  return paths;
}

std::vector<std::uint32_t> Workspace::reapplyFolderConfigs(const std::vector<LocalConfigStamp>& states) {
  std::unordered_map<std::u16string, const LocalConfigStamp*> fresh;
  for (const LocalConfigStamp& state : states) fresh.emplace(state.path, &state);
  std::vector<std::uint32_t> changed;
  for (const auto& [id, session] : fileDocuments_) {
    bool depends = false;
    for (const LocalConfigStamp& kept : session->detected().configStamps) {
      const auto found = fresh.find(kept.path);
      if (found != fresh.end() && folderConfigStampChanged(kept, *found->second)) {
        depends = true;
        break;
      }
    }
    if (!depends) continue;
    session->reapplyFolderConfig();
    changed.push_back(id);
  }
  return changed;
}

}  // namespace qv
