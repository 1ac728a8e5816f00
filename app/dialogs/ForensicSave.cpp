/*
 * Decides where a save may go while a forensic session is active. Without an output root the user
 * gets a notice and no path; with one, a window asks for a path and the result is checked again
 * before it is handed back. Outside a session nothing is decided and the caller goes on with its
 * own dialog.
 */
#include "app/dialogs/ForensicSave.h"

#include "core/forensic/ForensicSession.h"
#include "ui/dialogs/MessageDlg.h"

namespace {

// Tells the Help button apart from other ways of closing the notice.
constexpr int kIdForensicHelp = 100;

}  // namespace

namespace qv::app {

void refuseInMemoryOnly(QWidget* owner, std::u16string_view what) {
  ui::MessageDlgOptions options;
  options.title = u"Forensic Mode - Memory Only";
  options.heading = u"Not available in strict Forensic Mode.";
  options.text = std::u16string(what) +
                 u" would be a file on this computer, and this session is memory only: Varnek does not "
                 u"intentionally persist anything here.\n\nTo save Evidence, reports and exports, start "
                 u"Varnek with --forensic --output-root <folder> - an approved, existing folder (removable "
                 u"media, an evidence volume or share). They are then written only below it.";
  options.buttons = {{kIdForensicHelp, u"Forensic Mode &Help"}};
  if (ui::showMessageDlg(owner, options).button == kIdForensicHelp) showForensicModeHelp(owner);
}

ForensicSaveDecision chooseForensicSaveLocation(QWidget* owner, std::u16string_view suggestedName,
                                                std::u16string_view extension) {
  const ForensicSession& forensic = forensicSession();
  if (!forensic.active) return {};
  if (!forensic.hasOutputRoot) {
    refuseInMemoryOnly(owner, u"Saving a file");
    // Decided with an empty path: the caller must give up the save and not fall back to its own
    // dialog.
    return {true, {}};
  }
  std::u16string suffix(extension);
  if (!suffix.empty() && suffix.front() != u'.') suffix.insert(suffix.begin(), u'.');
  ForensicSaveRequest request;
  request.fileName = suggestedName;
  // The type carries the extension, so the name goes in without it: "report.csv" with "csv"
  // becomes "report" and "*.csv". The comparison is case-sensitive, so "report.CSV" keeps its
  // ending.
  if (!suffix.empty() && request.fileName.ends_with(suffix))
    request.fileName.resize(request.fileName.size() - suffix.size());
  request.types = {{suffix.empty() ? u"All files" : u"*" + suffix, suffix}};
  return {true, chooseCheckedForensicPath(owner, request).value_or(ForensicSaveChoice{}).path};
}

std::optional<ForensicSaveChoice> chooseCheckedForensicPath(QWidget* owner, ForensicSaveRequest request) {
  // Asks until a path passes or the user cancels. The request is the function's own copy, so the
  // type and export picked last can be carried into the next round.
  while (std::optional<ForensicSaveChoice> choice = chooseForensicSavePath(owner, request)) {
    std::u16string reason;
    if (checkForensicOutput(choice->path, &reason)) return choice;
    // The place changed between the window's check and now: say why, and ask again.
    refuseOutsideOutputRoot(owner, reason);
    request.typeIndex = choice->typeIndex;
    request.exportIndex = choice->exportIndex;
  }
  return std::nullopt;
}

}  // namespace qv::app
