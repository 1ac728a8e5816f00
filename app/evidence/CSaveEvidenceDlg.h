#pragma once
// The Save as Evidence dialog: how many records and seconds around each hit to keep, other open logs to
// and Metric Sets to keep for the same time, whether the parsed records go with the text, and a note for
// whoever reads the package later. What is redacted and where the package goes are shown, not chosen.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace qv::app {

struct SaveEvidenceDialogInput {
  std::u16string headline;
  std::u16string redactionText;
  std::u16string storeText;
  // The open logs and event logs the search does not cover: (document id, label).
  std::vector<std::pair<std::uint32_t, std::u16string>> otherSources;
  // The stored Metric Sets a package can keep: (id, name).
  std::vector<std::pair<std::u16string, std::u16string>> metricSets;
};

struct SaveEvidenceChoices {
  static constexpr std::uint32_t kMaxRecords = 1000;
  static constexpr std::uint32_t kMaxSeconds = 21'600;
  std::uint32_t recordsBefore = 20;
  std::uint32_t recordsAfter = 20;
  std::uint32_t secondsBefore = 0;
  std::uint32_t secondsAfter = 0;
  std::vector<std::uint32_t> extraSources;  // document ids, in list order
  std::vector<std::u16string> metricSets;   // ids of the checked sets, in list order
  bool includeParsedRecords = true;
  std::u16string note;
};

// False when the user cancelled; `choices` are the starting values and the answer.
bool askSaveEvidence(QWidget* owner, const SaveEvidenceDialogInput& input, SaveEvidenceChoices& choices);

}  // namespace qv::app
