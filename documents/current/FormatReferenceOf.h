#pragma once
// The format a document is read with, as a reference and as the short text the status strip and the
// AI answers show.

#include <string>

#include "formats/catalogue/FormatReference.h"
#include "formats/profile/FormatContext.h"

namespace qv {

// The context's kind and, for a custom format that has a profile, the profile's id.
FormatReference formatReferenceOf(const FormatContext& context);

// "custom:" and the id for a custom format, else the built-in format's key.
std::u16string formatReferenceText(const FormatReference& reference);

}  // namespace qv
