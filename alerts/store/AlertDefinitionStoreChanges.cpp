// The changes a user makes to the stored alerts: new alerts, edits, enabling, deleting, and the one-time
// move of the old settings rules.

#include <algorithm>
#include <random>

#include "alerts/checks/AlertChecks.h"
#include "alerts/checks/ConditionIdInheritance.h"
#include "alerts/checks/LegacyAlertRule.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "search/definition/ConditionIds.h"

namespace qv {

namespace {

// Only spaces are cut, not tabs. The all-blank case returns first, as there would be no positions
// to count with. For "  CPU high " the first kept position is 2 and the last 9, so 9 - 2 + 1 = 8
// characters remain.
std::u16string trimBlanks(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(u' ') - first + 1));
}

}  // namespace

std::u16string newAlertId() {
  std::random_device random;
  // Two 32-bit draws fill the 64 bits; the first is widened before the shift, because shifting a
  // 32-bit value by 32 is undefined.
  const std::uint64_t bits =
      (static_cast<std::uint64_t>(random()) << 32) | static_cast<std::uint32_t>(random());
  return format(u"a{:016x}", bits);
}

// The arguments are taken by value, so levelling the two fields changes only the copies.
bool sameAlertMeaning(AlertDefinition a, AlertDefinition b) {
  a.enabled = b.enabled;
  a.version = b.version;
  return a == b;
}

std::u16string AlertDefinitionStore::freshId() const {
  std::u16string id = newAlertId();
  while (find(id)) id = newAlertId();
  return id;
}

Checked<AlertDefinition> AlertDefinitionStore::save(AlertDefinition definition) {
  // Trimmed before the check, so a name of spaces is judged as an empty one.
  definition.name = trimBlanks(definition.name);
  if (Checked<void> valid = validateAlertDefinition(definition); !valid) return valid.refusal();
  if (entries_.size() >= kMaxEntries) return Refusal{format(u"Varnek keeps at most {} alerts", kMaxEntries)};
  definition.id = freshId();
  // Nothing is reserved here: if the write fails, the next save gets the same number.
  definition.number = nextNumber();
  definition.version = 1;
  assignConditionIds(definition.condition.predicate, definition.conditionSeq, definition.groupSeq);
  if (auto written = writeFile(definition); !written) return written.refusal();
  return definition;
}

Checked<AlertDefinition> AlertDefinitionStore::update(AlertDefinition edited) {
  const auto stored = find(edited.id);
  if (!stored) return Refusal{u"The alert no longer exists (deleted, or its file cannot be read)"};
  edited.name = trimBlanks(edited.name);
  if (Checked<void> valid = validateAlertDefinition(edited); !valid) return valid.refusal();
  // The stored number wins over whatever the caller passed in.
  edited.number = stored->number;
  // Ids are inherited before new ones are assigned, so that conditions already stored keep theirs.
  inheritConditionIds(edited, *stored);
  assignConditionIds(edited.condition.predicate, edited.conditionSeq, edited.groupSeq);
  // Compared only after number and ids are settled, since any difference in them would count as a
  // new meaning. From version 4, a changed condition gives 5; a changed enabled flag alone stays
  // at 4 but is still written below.
  edited.version = stored->version + (sameAlertMeaning(edited, *stored) ? 0 : 1);
  if (edited == *stored) return edited;
  if (auto written = writeFile(edited); !written) return written.refusal();
  return edited;
}

Checked<AlertDefinition> AlertDefinitionStore::setEnabled(std::u16string_view id, bool enabled) {
  auto stored = find(id);
  if (!stored) return Refusal{u"The alert no longer exists"};
  if (stored->enabled == enabled) return *stored;
  stored->enabled = enabled;
  if (auto written = writeFile(*stored); !written) return written.refusal();
  return *stored;
}

Checked<void> AlertDefinitionStore::remove(std::u16string_view id) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const AlertDefinitionEntry& e) {
    return e.loaded && e.definition.id == id;
  });
  if (entry == entries_.end()) return Refusal{u"The alert no longer exists"};
  // While its file is there the alert's number is taken; once it goes, only the folder's note keeps it.
  if (auto kept = keepHighestNumber(); !kept) return kept;
  if (Status deleted = deleteFileChecked(entry->path); !deleted)
    return Refusal{u"could not delete " + entry->path + u": " + errorText(deleted.error()), deleted.error()};
  // The entry goes only after its file; until then a refusal leaves the alert in the store. The
  // iterator is still valid because neither step above changes the entries.
  entries_.erase(entry);
  return {};
}

std::size_t AlertDefinitionStore::migrateRules(const std::vector<AlertRule>& rules) {
  std::size_t written = 0;
  for (const AlertRule& rule : rules) {
    // A rule's id is its alert number, so a rule moved earlier is passed over when this runs
    // again.
    if (rule.id == 0 || findByNumber(rule.id) || entries_.size() >= kMaxEntries) continue;
    AlertDefinition definition = alertDefinitionFromRule(rule);
    definition.id = freshId();
    definition.version = 1;
    // A rule that fails the check, or whose file cannot be written, is left out of the count and
    // does not stop the others.
    if (!validateAlertDefinition(definition)) continue;
    if (writeFile(definition)) ++written;
  }
  return written;
}

}  // namespace qv
