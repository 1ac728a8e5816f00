/*
 * Carries a copy from the caller's text to the clipboard and reports how it ended.
 * copyTextToClipboard turns away empty text, lets confirmLargeCopy judge the size unless the
 * caller has done so, stores the text through setClipboardText and then reports. Reports and
 * questions go through the two hooks in the single object that uiPoster() hands out, so they take
 * effect once those are set. setClipboardText itself tells the user nothing and only returns a
 * status.
 */
#include "ui/clipboard/ClipboardCopy.h"

#include <QApplication>
#include <QClipboard>

#include "core/base/Format.h"
#include "core/base/Result.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv {

Status setClipboardText(std::u16string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return makeError(ErrorKind::Unsupported, "copyTextToClipboard: no clipboard");
  clipboard->setText(ui::toQString(text));
  return {};
}

}  // namespace qv

namespace qv::ui {
namespace {

constexpr std::u16string_view kLargeCopyBody =
    u"That much text on the clipboard uses a lot of memory in Varnek and in the program you paste into.";
constexpr std::u16string_view kLargeCopyExportHint = u" Exporting writes the same bytes to a file instead.";
constexpr std::u16string_view kTooLargeBody =
    u"That is more than the clipboard can reasonably hold ({}). Export it to a file instead - the "
    u"original bytes are copied, nothing is changed.";
constexpr std::u16string_view kNulWarning =
    u" - it contains NUL characters; most programs paste only the text before the first one (Export "
    u"keeps every byte)";

void notifyClipboard(const std::u16string& text, bool warning) {
  // Calling an empty std::function throws, so without a hook the report is dropped.
  if (uiPoster().notify) uiPoster().notify(text, warning);
}

// The message dialog over the active window; Cancel, Esc and the close box all answer cancel.
int askWithMessageDlg(const LargeCopyQuestion& question) {
  MessageDlgOptions options;
  options.icon = 2;
  options.heading = question.heading;
  options.text = question.body;
  // The question's own list already ends with Cancel under id 2; leaving addCancel on would show a
  // second one.
  options.addCancel = false;
  for (const auto& [id, caption] : question.buttons) options.buttons.push_back({id, caption});
  // The first button answers Enter: export where it is offered, otherwise "Copy anyway", and
  // Cancel when it stands alone.
  if (!question.buttons.empty()) options.defaultButton = question.buttons.front().first;
  return showMessageDlg(QApplication::activeWindow(), options).button;
}

}  // namespace

UiPoster& uiPoster() {
  static UiPoster host;
  return host;
}

LargeCopyQuestion largeCopyQuestion(std::uint64_t bytes, std::u16string_view what, bool canExport) {
  LargeCopyQuestion question;
  question.heading = format(u"Copying {} means about {} of text", what, formatByteSize(bytes));
  // The limit itself still passes: exactly 128 MiB keeps the "Copy anyway" button, one byte more
  // removes it and changes the body text.
  const bool tooLarge = bytes > kLargeCopyRefusalBytes;
  if (tooLarge) {
    question.body = format(kTooLargeBody, formatByteSize(kLargeCopyRefusalBytes));
  } else {
    question.body = std::u16string(kLargeCopyBody);
    if (canExport) question.body += kLargeCopyExportHint;
  }
  // The order matters, because askWithMessageDlg makes the first entry the default.
  if (canExport) question.buttons.emplace_back(LargeCopyQuestion::kExportInstead, u"&Export instead...");
  if (!tooLarge) question.buttons.emplace_back(LargeCopyQuestion::kCopyAnyway, u"Copy &anyway");
  question.buttons.emplace_back(LargeCopyQuestion::kCancel, u"Cancel");
  return question;
}

LargeCopyAnswer confirmLargeCopy(std::uint64_t bytes, std::u16string_view what, bool canExport) {
  if (bytes <= kLargeCopyWarningBytes) return LargeCopyAnswer::copy;
  // Without export the question would have Cancel as its only button, so a warning in the status
  // replaces it.
  if (bytes > kLargeCopyRefusalBytes && !canExport) {
    notifyClipboard(
        format(u"Cannot copy {} - {} is too much for the clipboard.", what, formatByteSize(bytes)), true);
    return LargeCopyAnswer::cancel;
  }
  const LargeCopyQuestion question = largeCopyQuestion(bytes, what, canExport);
  const int chosen = uiPoster().ask ? uiPoster().ask(question) : askWithMessageDlg(question);
  // Only the two known ids lead to an action; any other value from the hook or the dialog falls
  // through to cancel.
  if (chosen == LargeCopyQuestion::kCopyAnyway) return LargeCopyAnswer::copy;
  if (chosen == LargeCopyQuestion::kExportInstead) return LargeCopyAnswer::exportInstead;
  return LargeCopyAnswer::cancel;
}

bool copyTextToClipboard(std::u16string_view text, std::u16string_view what, bool quoteShort,
                         bool sizeConfirmed) {
  const std::size_t n = text.size();
  if (n == 0) {
    notifyClipboard(format(u"Nothing to copy - {} is empty.", what), false);
    return false;
  }
  // Each UTF-16 unit takes two bytes, so 8,388,608 characters are exactly 16 MiB and pass unasked,
  // while one more brings the question. Export is not offered here, which means that above 128 MiB
  // the copy is refused outright.
  if (!sizeConfirmed &&
      confirmLargeCopy(2 * static_cast<std::uint64_t>(n), what, false) != LargeCopyAnswer::copy)
    return false;
  if (Status put = setClipboardText(text); !put) {
    notifyClipboard(
        format(u"Could not copy - the clipboard is in use by another program ({}).", errorText(put.error())),
        true);
    return false;
  }
  // A text of 60 characters without a line break is quoted in full; one of 61 is reported by its
  // count. Characters are UTF-16 units here, so one outside the basic plane counts as two.
  std::u16string report =
      // Linux text breaks lines with a lone LF: any break keeps the text out of the one-line status.
      quoteShort && n <= kQuotedCopyMaxChars && text.find_first_of(u"\r\n") == std::u16string_view::npos
          ? format(u"Copied {}: {}", what, text)
          : format(u"Copied {} ({} characters)", what, formatThousands(n));
  // The copy has succeeded, so the note about NUL is added to an ordinary report and not flagged
  // as a warning.
  if (text.find(u'\0') != std::u16string_view::npos) report += kNulWarning;
  notifyClipboard(report, false);
  return true;
}

}  // namespace qv::ui
