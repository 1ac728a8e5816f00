#pragma once
// Which format a document is read as. The folder configuration and the custom formats store decide
// first once they are wired into resolveDocumentFormat; without them, and for anything they leave
// open, the user's View As choice or the format the open request named decides, and else content
// detection.

#include <cstdint>
#include <optional>
#include <string_view>

#include "documents/session/DocumentOptions.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/detection/ContentDetection.h"

namespace qv {

enum class FormatChoiceSource : std::uint8_t {
  ViewAs = 0,     // the user chose it for this session
  Requested = 1,  // the open request named it
  Detected = 6,   // content detection
  PlainText = 8,  // nothing matched
};

struct DocumentFormatChoice {
  FormatReference reference;
  FormatChoiceSource source = FormatChoiceSource::PlainText;
  ContentDetection detection;  // what content alone gives (empty when the format was fixed)
};

// The format fixed before content detection, or none when detection decides. A custom profile cannot be
// had without the custom formats store: then detection decides, and the choice says so.
std::optional<FormatReference> resolveDocumentFormat(const DocumentOptions& options,
                                                     std::u16string_view path);

}  // namespace qv
