#include "ai/access/AiPathRequest.h"

#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessPaths.h"
#include "ai/access/VarnekDataFolders.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileFacts.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

AiPathRefusal outsideRefusal() {
  return AiPathRefusal{true, std::u16string(kOutsideAccessMessage)};
}

AiPathGrant grantOf(const AiAccessRuleState& rule, std::u16string path, bool isFolder) {
  return AiPathGrant{rule.rule.id, rule.resolvedPath, std::move(path), isFolder};
}

}  // namespace

bool hasOtherNames(std::u16string_view path) {
  const Result<sys::FileFacts> facts = sys::factsOfPath(path, true, "ai access");
  return facts && facts->isRegular() && facts->links > 1;
}

std::variant<AiPathGrant, AiPathRefusal> checkAiPathRequest(const std::vector<AiAccessRuleState>& rules,
                                                            std::u16string_view path) {
  const std::u16string normal = normalizeAccessPath(path);
  if (normal.empty()) {
    return AiPathRefusal{false,
                         u"Give an absolute path (\"/var/log/app.log\") that an AI access rule of the "
                         u"user allows."};
  }
  // What the rules say of the path as written: nothing is looked up before they allow it.
  const AiFileDecision written = decideAiFileAccess(rules, normal, AiAllowRoots::ResolvedAndWritten);
  if (!written.allowed && (written.excludingRule != nullptr ||
                           !containsAllowedItems(rules, normal, AiAllowRoots::ResolvedAndWritten))) {
    return outsideRefusal();
  }
  // Where it really leads: links, "..", and other spellings are judged by their final path.
  auto found = canonicalPath(path);
  if (!found) {
    if (written.allowed) return AiPathRefusal{false, u"The file cannot be used: " + errorText(found.error())};
    return outsideRefusal();
  }
  // Varnek's settings, stores and token are never the AI's to read, whatever a rule says: neither this
  // copy's nor those of another profile or copy.
  if (leadsIntoDataFolder(found->path) || liesInVarnekDataFolder(found->path)) return outsideRefusal();
  if (found->isReparsePoint && !found->isDirectory) {
    return AiPathRefusal{
        false,
        u"The path is a symbolic link - Varnek opens the files themselves, as the access rules "
        u"allow them."};
  }
  if (!found->isDirectory) {
    // The data folders were refused above.
    const AiFileDecision real = decideAiFileRules(rules, found->path, AiAllowRoots::ResolvedOnly);
    if (!real.allowed) return outsideRefusal();
    if (hasOtherNames(found->path)) return AiPathRefusal{false, std::u16string(kHardLinkMessage)};
    return grantOf(*real.allowingRule, std::move(found->path), false);
  }
  const AiAccessRuleState* rule = nullptr;
  if (containsAllowedItems(rules, found->path, AiAllowRoots::ResolvedOnly, &rule)) {
    return grantOf(*rule, std::move(found->path), true);
  }
  return outsideRefusal();
}

}  // namespace qv
