#pragma once
// The Save as Evidence dialog: how many records around each hit to keep, and a note for whoever reads
// the package later. What is redacted and where the package goes are shown, not chosen.

#include <cstdint>
#include <string>

class QWidget;

namespace qv::app {

struct SaveEvidenceInput {
  std::u16string headline;
  std::u16string redactionText;
  std::u16string storeText;
};

struct SaveEvidenceChoices {
  static constexpr std::uint32_t kMaxRecords = 1000;
  std::uint32_t recordsBefore = 20;
  std::uint32_t recordsAfter = 20;
  std::u16string note;
};

// False when the user cancelled; `choices` are the starting values and the answer.
bool askSaveEvidence(QWidget* owner, const SaveEvidenceInput& input, SaveEvidenceChoices& choices);

}  // namespace qv::app
