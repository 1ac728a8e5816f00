#include "core/files/OutputRootFiles.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr int kMaxNameCandidates = 999;

// Nothing when the gate lets the change reach the disk; otherwise what the operation answers without
// touching it.
std::optional<Status> gateAnswer(OutputKind kind, std::u16string_view path, const char* context) {
  switch (classifyOutputPlace(kind, path)) {
    case OutputPlace::Allowed:
      return std::nullopt;
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      break;
  }
  return errorFromCode(EACCES, context);
}

// A relative folder that stays below its base: no root, no "..", no empty or "." step leading astray.
bool staysBelow(std::u16string_view relative) {
  if (relative.empty()) return true;
  if (relative.front() == u'/' || relative.find(u'\0') != std::u16string_view::npos) return false;
  for (std::size_t start = 0; start <= relative.size();) {
    const std::size_t slash = std::min(relative.find(u'/', start), relative.size());
    if (relative.substr(start, slash - start) == u"..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

Status moveFileReplacing(std::u16string_view from, std::u16string_view to) {
  if (auto answer = gateAnswer(OutputKind::Rename, to, "moveFileReplacing: Forensic Mode")) return *answer;
  return sys::renameFile(from, to, "moveFileReplacing");
}

Status removeEmptyFolder(std::u16string_view path) {
  if (auto answer = gateAnswer(OutputKind::Remove, path, "removeEmptyFolder: Forensic Mode")) return *answer;
  if (path.find(u'\0') != std::u16string_view::npos)
    return makeError(ErrorKind::InvalidArgument, "removeEmptyFolder", EINVAL);
  if (::rmdir(nativePath(path).c_str()) != 0) return errorFromCode(errno, "removeEmptyFolder");
  return ok();
}

Status removeFolderTree(std::u16string_view path) {
  if (auto answer = gateAnswer(OutputKind::Remove, path, "removeFolderTree: Forensic Mode")) return *answer;
  if (path.empty() || path.find(u'\0') != std::u16string_view::npos)
    return makeError(ErrorKind::InvalidArgument, "removeFolderTree", EINVAL);
  std::error_code failed;
  // remove_all removes a symbolic link itself, never what it leads to.
  std::filesystem::remove_all(std::filesystem::path(nativePath(path)), failed);
  if (failed) return errorFromCode(failed.value(), "removeFolderTree");
  return ok();
}

std::u16string uniqueOutputPath(std::u16string_view relativeFolder, std::u16string_view fileName) {
  const ForensicSession& session = forensicSession();
  if (!session.active || !session.hasOutputRoot || !staysBelow(relativeFolder) || fileName.empty() ||
      fileName.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos ||
      fileName == u"." || fileName == u"..")
    return {};
  const std::u16string folder =
      relativeFolder.empty() ? session.outputRoot : joinPath(session.outputRoot, relativeFolder);
  // The gate resolves links: a folder below the root that leads out of it is refused here.
  if (classifyOutputPlace(OutputKind::Folder, folder) != OutputPlace::Allowed || !ensureDirectory(folder))
    return {};
  const std::size_t dot = fileName.rfind(u'.');
  const bool split = dot != std::u16string_view::npos && dot != 0;
  const std::u16string_view stem = split ? fileName.substr(0, dot) : fileName;
  const std::u16string_view extension = split ? fileName.substr(dot) : std::u16string_view();
  for (int number = 1; number <= kMaxNameCandidates; ++number) {
    const std::u16string candidate = joinPath(
        folder, number == 1 ? std::u16string(fileName) : format(u"{} ({}){}", stem, number, extension));
    // A dangling link is taken: writing through it would land wherever it leads.
    const Result<sys::FileFacts> facts = sys::factsOfPath(candidate, false, "uniqueOutputPath");
    if (!facts && facts.error().code == ENOENT) return candidate;
    if (!facts) return {};
  }
  return {};
}

bool mayWriteFile(std::u16string_view path) {
  return classifyOutputPlace(OutputKind::File, path) == OutputPlace::Allowed;
}

}  // namespace qv
