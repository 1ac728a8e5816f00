/*
 * Checks, records and describes the data folder of the next start; the running session stays on
 * the folder it has. A chosen folder passes the rules first, then goes into the choice file, and
 * removing that file brings the default back. The descriptive text reads the same file, so it
 * reflects a choice as soon as it is written.
 */
#include "app/datafolder/DataFolderChoice.h"

#include "cli/run/PathChecks.h"
#include "cli/start/DataFolder.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"

namespace qv::app {

Checked<void> checkDataFolderChoice(std::u16string_view folder, std::u16string_view current) {
  // Both paths are compared without trailing separators, so "/data/" and "/data" count as one
  // folder.
  const std::u16string chosen(trimTrailingSeparators(folder));
  const std::u16string inUse(trimTrailingSeparators(current));
  if (!chosen.empty() && chosen.front() == u'/' && !inUse.empty()) {
    // Nesting is refused because a copy into a subfolder would walk into its own output. The
    // folder in use itself passes this test.
    if (chosen != inUse && isPathWithin(chosen, inUse))
      return Refusal{u"This folder is inside the data folder Varnek uses now - choose one outside it."};
    if (chosen != inUse && isPathWithin(inUse, chosen))
      return Refusal{u"This folder holds the data folder Varnek uses now - choose one beside it."};
  }
  // This comes before the general check, which may create a missing folder; a forensic session
  // must not do that.
  if (forensicSession().active && !chosen.empty() && chosen.front() == u'/' && !pathExists(chosen))
    return Refusal{u"Forensic Mode: Varnek creates no folder here."};
  return checkDataFolder(chosen, true);
}

std::u16string chosenDataFolder(const DataPaths& paths) {
  if (paths.choiceFile.empty()) return {};
  return readDataFolderChoice(paths.choiceFile);
}

Status chooseDataFolder(const DataPaths& paths, std::u16string_view folder) {
  if (paths.portable || paths.choiceFile.empty())
    return makeError(ErrorKind::InvalidArgument, "data folder: a portable copy keeps its data beside Varnek");
  if (!checkDataFolderChoice(folder, paths.dataFolder))
    return makeError(ErrorKind::InvalidArgument, "data folder: not usable");
  // The choice file holds one line, so a path with a line break could not be read back whole.
  if (folder.find_first_of(u"\r\n") != std::u16string_view::npos)
    return makeError(ErrorKind::InvalidArgument, "data folder: not usable");
  // The choice file lives in the default folder, which may not exist yet when another folder is in
  // use.
  if (auto made = ensureDirectory(paths.defaultDataFolder); !made) return made;
  return writeFileAtomic(paths.choiceFile, utf16ToUtf8(trimTrailingSeparators(folder)) + "\r\n");
}

Status useDefaultDataFolder(const DataPaths& paths) {
  if (paths.choiceFile.empty()) return ok();
  return deleteFileChecked(paths.choiceFile);
}

std::u16string dataFolderText(const DataPaths& paths) {
  const ForensicSession& session = forensicSession();
  if (session.active) {
    std::u16string text = u"Forensic Mode: Varnek's data folder here (" + paths.dataFolder +
                          u") is read, never written - this session's state stays in memory";
    return text +
           (session.hasOutputRoot ? u"; Evidence and reports go below " + session.outputRoot + u"." : u".");
  }
  std::u16string text =
      paths.portable ? std::u16string(
                           u"Portable: the data folder beside the Varnek executable (Varnek.portable is "
                           u"there).")
      : paths.chosenFolderInUse
          ? u"The data folder you chose (the default is " + paths.defaultDataFolder + u")."
          : u"Per user: the data folder " + paths.defaultDataFolder + u".";
  if (!paths.portable) {
    const std::u16string chosen = chosenDataFolder(paths);
    const std::u16string next = chosen.empty() ? paths.defaultDataFolder : chosen;
    // The extra sentence appears just when the next start differs: with /a in use and /b chosen it
    // names /b, and with the choice removed it names the default.
    if (trimTrailingSeparators(next) != trimTrailingSeparators(paths.dataFolder))
      text += u" From the next start: " + next + (chosen.empty() ? u" (the default)" : u"") + u".";
  }
  if (!paths.writable && !paths.problem.empty()) text += u" " + paths.problem;
  return text;
}

}  // namespace qv::app
