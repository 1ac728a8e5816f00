#include "core/forensic/ForensicOutputRoot.h"

#include "core/system/FileFacts.h"
#include "core/system/SystemPath.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::size_t kMaxCheckedPathUnits = 32000;

bool isLink(std::u16string_view path) {
  const auto facts = sys::factsOfPath(path, false, "isLink");
  return facts && facts->isLink();
}

bool rootHasControlCharacter(std::u16string_view path) {
  for (char16_t unit : path) {
    if (unit < 0x20) return true;
  }
  return false;
}

// The kernel resolves ".." after following a link, whereas the full path drops the name before it:
// a path that goes up from a link would be checked at one place and written at another.
bool climbsOutOfLink(std::u16string_view path) {
  std::u16string walked;
  std::u16string_view rest = path;
  while (!rest.empty()) {
    std::size_t slash = rest.find(u'/');
    std::u16string_view name = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      if (!walked.empty() && isLink(walked)) return true;
      walked = absolutePath(walked.empty() ? u"/" : walked + u"/..");
      if (walked == u"/") walked.clear();
      continue;
    }
    walked += u'/';
    walked += name;
  }
  return false;
}

// The nearest existing path at or above `full`; empty when not even the root exists.
std::u16string nearestExisting(std::u16string_view full) {
  std::u16string current(full);
  while (!sys::factsOfPath(current, false, "nearestExisting")) {
    if (current == u"/") return {};
    std::size_t slash = current.rfind(u'/');
    current.resize(slash == 0 ? 1 : slash);
  }
  return current;
}

// Whether any existing name of `full` below `base` is a link; stops at the first missing name.
bool crossesLinkBelow(std::u16string_view full, std::u16string_view base) {
  std::u16string current(trimTrailingSeparators(base));
  std::u16string_view rest = full.substr(std::min(full.size(), current.size()));
  while (!rest.empty()) {
    while (!rest.empty() && rest.front() == u'/') rest.remove_prefix(1);
    if (rest.empty()) break;
    std::size_t slash = rest.find(u'/');
    if (current != u"/") current += u'/';
    current += rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash);
    const auto facts = sys::factsOfPath(current, false, "crossesLinkBelow");
    if (!facts) return false;
    if (facts->isLink()) return true;
  }
  return false;
}

}  // namespace

Checked<void> checkBelowOutputRoot(const OutputRootPair& root, std::u16string_view path) {
  if (root.resolvedPath.empty()) return Refusal{u"Forensic Mode: no output root - nothing is written"};
  const std::u16string prefix = u"Forensic Mode: output is restricted to " + root.fullPath;
  if (path.empty() || path.size() > kMaxCheckedPathUnits || path.find(u'\0') != std::u16string_view::npos) {
    return Refusal{prefix};
  }
  if (path.front() != u'/') return Refusal{prefix + u" (not an ordinary absolute path)"};
  if (rootHasControlCharacter(path)) return Refusal{prefix + u" (a control character in the name)"};
  const std::u16string full(trimTrailingSeparators(absolutePath(path)));
  if (full.empty()) return Refusal{prefix};
  const std::u16string_view linkReason = u" (a junction or a link below the output root is never crossed)";
  if (climbsOutOfLink(path)) return Refusal{prefix + std::u16string(linkReason)};

  const std::u16string ancestor = nearestExisting(full);
  if (ancestor.empty()) return Refusal{prefix + u" (the place does not exist)"};
  const auto ancestorFinal = sys::resolvePath(ancestor, "checkBelowOutputRoot");
  if (!ancestorFinal) return Refusal{prefix + u" (the folder cannot be opened)"};
  if (!isPathWithin(*ancestorFinal, root.resolvedPath)) {
    return Refusal{prefix + u" - " + std::u16string(path) + u" is outside it"};
  }
  // The final path of the ancestor holds no link by construction; the names as written may.
  std::u16string_view base = isPathWithin(full, root.fullPath)       ? root.fullPath
                             : isPathWithin(full, root.resolvedPath) ? root.resolvedPath
                                                                     : std::u16string_view();
  if (!base.empty() && crossesLinkBelow(full, base)) return Refusal{prefix + std::u16string(linkReason)};
  if (ancestor != full) return {};  // folders below the root are made by the writer as needed

  // Described without following a link, so the link count is the file's own.
  const auto facts = sys::factsOfPath(full, false, "checkBelowOutputRoot");
  if (!facts) return Refusal{prefix + u" (the file cannot be opened)"};
  if (facts->isLink()) return Refusal{prefix + u" (the target is a link)"};
  if (facts->isDirectory()) return {};
  // Device nodes, pipes and sockets are the names here that stand for devices rather than files.
  if (!facts->isRegular()) return Refusal{prefix + u" (a reserved device name)"};
  if (facts->links >= 2) {
    return Refusal{prefix + u" (the file has another name elsewhere - a hard link)"};
  }
  return {};
}

OutputRootValidation validateOutputRoot(std::u16string_view argument) {
  while (!argument.empty() && (argument.back() == u' ' || argument.back() == u'\t'))
    argument.remove_suffix(1);
  if (argument.empty())
    return {std::nullopt, u"--output-root needs the folder where Evidence and reports may be written"};
  if (argument.front() != u'/') {
    return {std::nullopt,
            u"--output-root: give the full path of a folder (\"/media/Case-0042\"), not a relative one"};
  }
  const std::u16string full(trimTrailingSeparators(absolutePath(argument)));
  if (full.empty()) return {std::nullopt, u"--output-root: the path cannot be used"};
  const auto facts = sys::factsOfPath(full, true, "validateOutputRoot");
  if (!facts) {
    if (facts.error().kind == ErrorKind::NotFound) {
      return {std::nullopt,
              u"--output-root: the folder does not exist - create it first (Varnek never creates the output "
              u"root): " +
                  full};
    }
    return {std::nullopt, u"--output-root: the folder cannot be opened: " + full};
  }
  if (!facts->isDirectory()) return {std::nullopt, u"--output-root: this is a file, not a folder: " + full};
  const auto final = sys::resolvePath(full, "validateOutputRoot");
  const auto finalFacts =
      final ? sys::factsOfPath(*final, true, "validateOutputRoot") : Result<sys::FileFacts>(final.error());
  if (!finalFacts || !finalFacts->isDirectory()) {
    return {std::nullopt, u"--output-root: the folder cannot be opened: " + full};
  }
  return {OutputRootPair{full, *final}, {}};
}

}  // namespace qv
