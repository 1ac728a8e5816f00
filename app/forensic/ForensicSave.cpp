/*
 * Routes a save or export by the session's mode: to the caller's way of asking outside Forensic
 * Mode, to a notice when there is no output root, or to the save window below that root. Both
 * choosers test the mode in this order, fill a request and pass it to a loop that checks the
 * chosen path once more. No output is written here: the caller gets a path, or nothing to write
 * to.
 */
#include "app/forensic/ForensicSave.h"

#include "core/forensic/ForensicSession.h"
#include "ui/dialogs/FileChooser.h"

namespace qv::app {

namespace {

constexpr std::uint8_t kInformationIcon = 1;

}  // namespace

void refuseInMemoryOnly(QWidget* owner, std::u16string_view what) {
  showForensicNotice(owner, u"Forensic Mode - Memory Only", u"Not available in strict Forensic Mode.",
                     std::u16string(what) +
                         u" would be a file on this computer, and this session is memory only: Varnek does "
                         u"not intentionally persist anything here.\n\nTo save Evidence, reports and "
                         u"exports, start Varnek with --forensic --output-root <folder> - an approved, "
                         u"existing folder (removable media, an evidence volume or share). They are then "
                         u"written only below it.",
                     kInformationIcon);
}

ForensicSaveDecision chooseForensicSaveLocation(QWidget* owner, std::u16string_view suggestedName,
                                                std::u16string_view extension) {
  const ForensicSession& forensic = forensicSession();
  if (!forensic.active) return {};
  if (!forensic.hasOutputRoot) {
    refuseInMemoryOnly(owner, u"Saving a file");
    // Decided but without a path, so the caller stops instead of opening its own dialog.
    return {true, {}};
  }
  std::u16string suffix(extension);
  // Both "csv" and ".csv" become ".csv"; an empty extension stays empty.
  if (!suffix.empty() && suffix.front() != u'.') suffix.insert(suffix.begin(), u'.');
  ForensicSaveRequest request;
  request.fileName = suggestedName;
  // The save window appends the extension itself, so "report.csv" is handed over as "report" and
  // shown as "Exports/report.csv".
  if (!suffix.empty() && request.fileName.ends_with(suffix))
    request.fileName.resize(request.fileName.size() - suffix.size());
  request.types = {{suffix.empty() ? u"All files" : u"*" + suffix, suffix}};
  // Cancelling gives an empty path that still counts as decided, just as a refusal does.
  return {true, chooseCheckedForensicPath(owner, request).value_or(ForensicSaveChoice{}).path};
}

std::optional<std::u16string> chooseOutputFolder(QWidget* owner, std::u16string_view title,
                                                 std::u16string_view proposed, std::u16string_view what) {
  const ForensicSession& forensic = forensicSession();
  if (!forensic.active) return ui::chooseFolder(owner, title);
  if (!forensic.hasOutputRoot) {
    refuseInMemoryOnly(owner, what);
    return std::nullopt;
  }
  ForensicSaveRequest request;
  request.title = u"Export Below the Output Root";
  request.fileName = proposed;
  // The window does not open without a type; the empty extension leaves the folder name as typed.
  request.types = {{u"Folder", u""}};
  request.choosesFolder = true;
  std::optional<ForensicSaveChoice> chosen = chooseCheckedForensicPath(owner, request);
  if (!chosen) return std::nullopt;
  return std::move(chosen->path);
}

std::optional<ForensicSaveChoice> chooseCheckedForensicPath(QWidget* owner, ForensicSaveRequest request) {
  while (std::optional<ForensicSaveChoice> choice = chooseForensicSavePath(owner, request)) {
    const auto admitted = checkForensicOutput(choice->path);
    if (admitted) return choice;
    // The place changed between the window's check and now: say why, and ask again.
    refuseOutsideOutputRoot(owner, admitted.problem());
    // The next window keeps the type and export just picked, but starts again from the proposed
    // name, not the typed one.
    request.typeIndex = choice->typeIndex;
    request.exportIndex = choice->exportIndex;
  }
  return std::nullopt;
}

}  // namespace qv::app
