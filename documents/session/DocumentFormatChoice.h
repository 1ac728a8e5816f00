#pragma once
// Which format a document is read as, and the format context that reads it. The user's View As choice
// (or, without one, the format the open request named) comes first; then the folder configuration files
// read through the options' store, a custom profile that claims the file, content detection and plain
// text. Every source consulted is written down in the answer.

#include <memory>
#include <optional>
#include <string_view>

#include "documents/session/DocumentOptions.h"
#include "formats/profile/FormatContext.h"
#include "formats/resolution/DetectedFormat.h"

namespace qv {

// The format chosen by hand: the session's View As choice or, without one, the format the open request
// named; none when the format is chosen automatically.
std::optional<FormatReference> sessionFormatChoice(const DocumentOptions& options);

// `head` and `tail` are the decoded samples of the document; `path` names it (an archive member's
// display path for an entry).
DetectedFormat resolveDocumentFormat(const DocumentOptions& options, std::u16string_view path,
                                     std::u16string_view head, std::u16string_view tail);

// A context for the resolved format, learnt from `head`; a custom profile is attached to it.
std::shared_ptr<const FormatContext> makeDocumentFormatContext(const DetectedFormat& resolved,
                                                               std::u16string_view head,
                                                               const FormatContextOptions& options);

}  // namespace qv
