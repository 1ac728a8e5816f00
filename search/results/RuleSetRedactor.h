#pragma once
// A compiled set of redaction rules seen as the line redactor a save applies.

#include <memory>

#include "ai/redaction/RedactionSet.h"
#include "search/results/TextRedactor.h"

namespace qv {

class RuleSetRedactor final : public ILineRedactor {
 public:
  explicit RuleSetRedactor(RedactionSet set) : set_(std::move(set)) {}

  void redactLine(std::u16string& line) override { set_.redactLine(line); }
  void redactCutEnd(std::u16string& text) override { set_.redactCutEnd(text); }
  void clearBlock() override { set_.clearCarriedState(); }

 private:
  RedactionSet set_;
};

// The redactor of the built-in rules alone, as pinned sessions are saved with; null when the rules
// cannot be compiled, which refuses the save.
std::shared_ptr<ILineRedactor> makeBuiltinRedactor();

}  // namespace qv
