#pragma once
// The one road by which the program reads the clipboard's text: a bounded read, so a huge clipboard is
// reported as too long instead of being copied into the caller.

#include <cstddef>
#include <string>

#include "core/base/Result.h"

namespace qv {

struct ClipboardText {
  std::u16string text;   // empty when the clipboard holds no text, or too long a text
  bool tooLong = false;  // the text had more than the maximum number of characters
};

// Fails with the context "OpenClipboard" when there is no clipboard to read.
Result<ClipboardText> readClipboardText(std::size_t maxChars);

}  // namespace qv
