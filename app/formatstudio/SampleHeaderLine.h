#pragma once
// The header line of a delimited log put in front of a sample taken from it, so that a profile made
// from the sample learns the column names.

#include <optional>
#include <string>
#include <string_view>

#include "formats/samples/FormatSample.h"

namespace qv {
class DocumentSession;
struct FormatContext;
}  // namespace qv

namespace qv::app {

// The header line `text` lacks: the format's column names joined with its delimiter, quoted where a
// name holds the delimiter, the quote or a line end; none when the format is not delimited, has no
// column names, or the text already starts with them.
std::optional<std::u16string> headerLineFor(const FormatContext& format, std::u16string_view text);

// Puts the document's header line in front of the sample's text, and says so in its name.
void addHeaderLine(const DocumentSession& document, FormatSample& sample);

}  // namespace qv::app
