#pragma once
// Every copy of the window ends here: the text goes on the clipboard as Unicode text, a text large
// enough to hurt the clipboard (and the program pasted into) is asked about or refused first, and the
// outcome is one sentence in the main window's status text, naming what was copied in the caller's
// words ("the path", "3 problems").

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"

namespace qv {

// Puts the text on the clipboard as Unicode text; fails where there is no clipboard.
Status setClipboardText(std::u16string_view text);

}  // namespace qv

namespace qv::ui {

// Bytes of text as stored (UTF-16).
inline constexpr std::uint64_t kLargeCopyWarningBytes = 16ull << 20;
inline constexpr std::uint64_t kLargeCopyRefusalBytes = 128ull << 20;
inline constexpr std::size_t kQuotedCopyMaxChars = 60;

// The answers of confirmLargeCopy.
enum class LargeCopyAnswer : std::uint8_t { copy = 0, exportInstead = 1, cancel = 2 };

// The question asked before a large copy, as the message dialog shows it.
struct LargeCopyQuestion {
  static constexpr int kCopyAnyway = 1001;
  static constexpr int kExportInstead = 1002;
  static constexpr int kCancel = 2;

  std::u16string heading;
  std::u16string body;
  std::vector<std::pair<int, std::u16string>> buttons;  // in order; the first is the default
};

// What the copies report to and ask through; set once by the main window.
struct UiPoster {
  // Shows a status text; true marks a warning. Empty: nothing is reported.
  std::function<void(const std::u16string&, bool)> notify;
  // Asks the question and gives the button chosen (any other value means cancel). Empty: the message
  // dialog over the active window.
  std::function<int(const LargeCopyQuestion&)> ask;
};
UiPoster& uiPoster();

// The question for `bytes` of `what`; the export button only when `canExport`.
LargeCopyQuestion largeCopyQuestion(std::uint64_t bytes, std::u16string_view what, bool canExport);

// Up to 16 MiB: copy. Above 128 MiB without export: refused with a warning. Otherwise asked.
LargeCopyAnswer confirmLargeCopy(std::uint64_t bytes, std::u16string_view what, bool canExport);

// True when the text is on the clipboard. `quoteShort` quotes a short one-line text in the status;
// `sizeConfirmed` skips the size guard the caller has already run.
bool copyTextToClipboard(std::u16string_view text, std::u16string_view what, bool quoteShort,
                         bool sizeConfirmed);

}  // namespace qv::ui
