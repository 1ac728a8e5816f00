/*
 * Builds the tooltip from top to bottom as one string: name and path, the size line, the follow
 * state, then the watch notes. An archive member gets its own note and no follow state, even if
 * facts.paused is set.
 */
#include "app/tabfacts/FileTabTooltip.h"

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "documents/session/DocumentSession.h"
#include "formats/resolution/CustomProfiles.h"
#include "sources/text/TextEncoding.h"

namespace qv::app {

std::u16string fileTabTooltip(const DocumentSession& session, const ICustomProfiles* profiles,
                              const FileTabTooltipFacts& facts) {
  std::u16string text = session.fileName() + u"\n" + session.path() + u"\n\n";
  if (session.options().archiveMember)
    text += u"Decompressed from the archive when opened - read-only, not followed\n";
  text +=
      format(u"{}  ·  {}  ·  {}\n", formatByteSize(session.size()), encodingDisplayName(session.encoding()),
             formatReferenceName(session.formatReference(), profiles));
  if (session.options().archiveMember) {
    text.pop_back();  // read-only and not followed, as said above: neither LIVE nor new lines
  } else if (facts.paused) {
    text += u"PAUSED";
    // An unknown or zero count adds nothing to PAUSED; 1 gives " - +1 new line" and 3 gives " - +3
    // new lines".
    if (facts.linesSincePause && *facts.linesSincePause != 0)
      text += format(u" - +{} new line{}", *facts.linesSincePause, *facts.linesSincePause == 1 ? u"" : u"s");
  } else {
    text += u"LIVE - following the end of the file";
  }
  // Optional lines bring their own leading newline, so the text never ends with an empty line.
  if (facts.monitored) text += u"\nMONITORED - watched in the background (alerts also without this tab)";
  if (facts.unreadAlerts) text += u"\nUnread alerts";
  return text;
}

}  // namespace qv::app
