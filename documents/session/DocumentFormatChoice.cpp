/*
 * Turns the document's options and text samples into a resolved format, and that into the shared
 * context that reads the document. The choice made by hand is worked out first and passed along
 * with the stores to chooseFormatForFile.
 */
#include "documents/session/DocumentFormatChoice.h"

#include <optional>

#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "formats/resolution/ChooseFormat.h"

namespace qv {

// The session's choice stands first; an open request that named a format counts as one.
std::optional<FormatReference> sessionFormatChoice(const DocumentOptions& options) {
  if (options.formatExplicit) {
    // The name goes along only with the custom kind, so one left from an earlier choice has no
    // effect on another format.
    return FormatReference{options.formatKind,
                           options.formatKind == kFormatCustom ? options.customFormatName : std::u16string()};
  }
  return options.requestedFormat;
}

DetectedFormat resolveDocumentFormat(const DocumentOptions& options, std::u16string_view path,
                                     std::u16string_view head, std::u16string_view tail) {
  return chooseFormatForFile(path, head, tail, sessionFormatChoice(options), options.customFormats.get(),
                             options.folderConfiguration.get(), options.seriesFormat);
}

std::shared_ptr<const FormatContext> makeDocumentFormatContext(const DetectedFormat& resolved,
                                                               std::u16string_view head,
                                                               const FormatContextOptions& options) {
  FormatContext context = makeFormatContext(resolved.format.kind, head, options);
  // The profile is attached while the context can still be changed; afterwards it is shared as
  // const.
  if (resolved.format.kind == kFormatCustom && resolved.profile)
    context.attachCustomFormat(resolved.profile, head);
  return makeSharedFormatContext(std::move(context));
}

}  // namespace qv
