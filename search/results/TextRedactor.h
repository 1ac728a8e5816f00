#pragma once
// The redaction a save may apply to the texts it writes. The rule set itself belongs to evidence
// handling; a save only needs its line redaction and the reset of an open multi-line block.

#include <string>

namespace qv {

class ILineRedactor {
 public:
  virtual ~ILineRedactor() = default;
  // Replaces every match in `line`; may keep an open multi-line block for the next line.
  virtual void redactLine(std::u16string& line) = 0;
  // For a text cut at its end, its lines redacted: replaces the secret the cut left open.
  virtual void redactCutEnd(std::u16string& text) = 0;
  virtual void clearBlock() = 0;
};

// Redacts a text of several lines: each piece between line feeds is redacted with its carriage return
// set aside, and no open block runs on into the next text. A text ending in an ellipsis is an excerpt cut
// there: the secret its cut left open goes too.
void redactText(ILineRedactor& redactor, std::u16string& text);

}  // namespace qv
