// The AI data protection in the window: the user's rules read from the data folder (or, in a Forensic
// Mode session, as last saved), and Tools > AI Data Protection... with its save and log lines.

#include "app/aiaccess/AiAccessComponent.h"
#include "app/aiaccess/IAiCallProtection.h"

#include <algorithm>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiProtectionRulesFile.h"
#include "app/aiprotection/CAiProtectionDlg.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"

namespace qv::app {

namespace {

// Looks a rule up by id, so a rule the user renamed still counts as the same one. The pointer
// leads into the given vector and holds only while that vector is unchanged; null means that no
// rule has the id.
const AiProtectionRule* findProtectionRule(const std::vector<AiProtectionRule>& rules,
                                           const std::u16string& id) {
  const auto found =
      std::find_if(rules.begin(), rules.end(), [&](const AiProtectionRule& r) { return r.id == id; });
  return found == rules.end() ? nullptr : &*found;
}

// Compares the content of two rules already matched by id, which is why the id is not compared.
// Switching a rule off is enough to make them differ.
bool sameProtectionRule(const AiProtectionRule& a, const AiProtectionRule& b) {
  return a.name == b.name && a.kind == b.kind && a.pattern == b.pattern && a.replacement == b.replacement &&
         a.matchCase == b.matchCase && a.enabled == b.enabled;
}

void logProtectionChange(std::u16string_view text) {
  AppLog::instance().add(LogCategory::Application, LogLevel::Info,
                         u"AI Data Protection changed by the user: " + std::u16string(text), {});
}

}  // namespace

Checked<std::vector<AiProtectionRule>> AiAccessComponent::loadAiProtectionRules() {
  // Both conditions must hold: without an active session, or before the first save in one, the
  // rules come from the file.
  if (forensicSession().active && sessionProtectionRules_) return *sessionProtectionRules_;
  return loadAiProtectionRulesFrom(aiProtectionRulesFilePath(start_.paths.dataFolder));
}

void AiAccessComponent::editAiDataProtection() {
  // Read before the dialog opens, because the log lines further down need the earlier rules to
  // tell added, changed and removed apart.
  const auto loaded = loadAiProtectionRules();
  // A file that is refused is edited from no rules, with the dialog saying why.
  const std::vector<AiProtectionRule> old = loaded ? *loaded : std::vector<AiProtectionRule>{};
  const auto edited =
      runAiProtectionDlg(host_.dialogOwner(), old, loaded ? std::u16string() : loaded.problem());
  if (!edited) return;
  const std::u16string path = aiProtectionRulesFilePath(start_.paths.dataFolder);
  const Status written = writeFileAtomic(path, utf16ToUtf8(writeAiProtectionRulesText(*edited)));
  // A failed write leaves before the session copy, the reload and the change lines, so none of
  // them speaks of rules that were not written.
  if (!written) {
    AppLog::instance().add(LogCategory::Application, LogLevel::Warn,
                           u"The AI Data Protection rules could not be saved: " + errorText(written.error()) +
                               u" (" + path + u")",
                           path);
    return setStatus(u"The AI Data Protection rules could not be saved (Output > Application says why).",
                     true);
  }
  // Set ahead of the reload, so that a read through loadAiProtectionRules from there on already
  // gets the new rules.
  if (forensicSession().active) sessionProtectionRules_ = *edited;
  // AI clients' answers pass the saved rules from the next call on.
  peers_->calls.reloadAiDataProtection();
  for (const AiProtectionRule& rule : *edited) {
    const std::u16string text = u"\"" + rule.name + u"\" (" +
                                std::u16string(aiProtectionKindWord(rule.kind)) +
                                (rule.enabled ? u")" : u", disabled)");
    // With old rules A and B, and B edited, C added and A deleted in the dialog, this loop logs B
    // as changed and C as added, and the next one logs A as removed.
    const AiProtectionRule* twin = findProtectionRule(old, rule.id);
    if (twin == nullptr) {
      logProtectionChange(u"added " + text);
    } else if (!sameProtectionRule(*twin, rule)) {
      logProtectionChange(u"changed " + text);
    }
  }
  for (const AiProtectionRule& rule : old) {
    if (findProtectionRule(*edited, rule.id) == nullptr)
      logProtectionChange(u"removed \"" + rule.name + u"\"");
  }
  std::vector<AiProtectionRule> enabled;
  std::copy_if(edited->begin(), edited->end(), std::back_inserter(enabled),
               [](const AiProtectionRule& r) { return r.enabled; });
  // The compiled result is dropped; this trial only chooses the status text. Disabled rules are
  // left out, so a bad pattern in one of them does not bring up the problem text.
  if (!compileAiDataProtection(enabled)) {
    return setStatus(u"AI Data Protection: the rules cannot be used - AI answers are refused.", true);
  }
  // The count includes disabled rules: three rules with one switched off read "3 rules", a single
  // one "1 rule", none "0 rules".
  setStatus(format(u"AI Data Protection: {} rule{} of yours, the built-in rules always applied.",
                   edited->size(), edited->size() == 1 ? u"" : u"s"));
}

}  // namespace qv::app
