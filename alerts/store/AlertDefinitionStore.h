#pragma once
// The user's alerts: one file per alert in the Alerts folder of the data folder, named after the alert's
// id. Loads every file, keeps the definitions that read and the reasons why the others do not, and writes
// each change through an atomic replacement. Used on the window thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/settings/records/AlertRule.h"

namespace qv {

struct AlertDefinitionEntry {
  std::u16string path;
  AlertDefinition definition;  // meaningful only when loaded
  bool loaded = false;
  std::u16string problem;           // why the file was not accepted
  std::uint32_t claimedNumber = 0;  // the "number" of a file that was not accepted
};

class AlertDefinitionStore {
 public:
  static constexpr std::size_t kMaxEntries = 500;
  static constexpr std::uint64_t kMaxFileBytes = 1'048'576;
  static constexpr std::u16string_view kFileSuffix = u".vnkalert.json";
  // The highest number taken when an alert was last deleted, in decimal; not an alert file, so loading
  // passes it by.
  static constexpr std::u16string_view kHighestNumberFile = u".highest-number";

  // An empty folder means none: the store stays empty and refuses to write.
  explicit AlertDefinitionStore(std::u16string folder) : folder_(std::move(folder)) {}

  // Replaces the entries with the folder's files.
  void load();

  // Accepted entries first, by number; then the others by path.
  const std::vector<AlertDefinitionEntry>& entries() const { return entries_; }
  // Copies of the accepted definitions, in entry order.
  std::vector<AlertDefinition> definitions() const;
  std::optional<AlertDefinition> find(std::u16string_view id) const;
  std::optional<AlertDefinition> findByNumber(std::uint32_t number) const;
  // One more than every accepted number, every number claimed by a file that was not accepted, and every
  // number this folder ever gave: an event or incident that names a deleted alert's number never reaches
  // a newer alert.
  std::uint32_t nextNumber() const;

  // Writes the definition's file and takes it into the entries; on failure nothing changes and the
  // refusal says why.
  Checked<void> writeFile(const AlertDefinition& definition);

  // A new alert: checked, given a fresh id, the next number, version 1 and condition ids, and written.
  // On refusal nothing changes.
  Checked<AlertDefinition> save(AlertDefinition definition);
  // A change of a stored alert: it keeps its number and condition ids, and its version rises when its
  // meaning changed. An unchanged alert is not written.
  Checked<AlertDefinition> update(AlertDefinition edited);
  // Changes only the enabled flag: no check and no new version.
  Checked<AlertDefinition> setEnabled(std::u16string_view id, bool enabled);
  // Deletes the alert's file, once the highest number taken is noted in the folder; a file already gone
  // counts as deleted.
  Checked<void> remove(std::u16string_view id);
  // Writes the old settings rules whose numbers are free as alert files; the number written.
  std::size_t migrateRules(const std::vector<AlertRule>& rules);

  const std::u16string& folder() const { return folder_; }

 private:
  AlertDefinitionEntry readEntry(std::u16string path, std::u16string_view name) const;
  void sortEntries();
  std::u16string freshId() const;
  // Notes the highest number taken in the folder before an alert's file goes.
  Checked<void> keepHighestNumber();

  std::u16string folder_;
  std::vector<AlertDefinitionEntry> entries_;
  std::uint32_t highestGiven_ = 0;
};

// "a" and 16 lower-case hexadecimal digits of 64 random bits.
std::u16string newAlertId();

// Equal once enabled and version are set aside: whether a change alters what the alert means.
bool sameAlertMeaning(AlertDefinition a, AlertDefinition b);

}  // namespace qv
