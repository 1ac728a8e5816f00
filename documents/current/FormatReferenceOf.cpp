/*
 * Turns a format context into a small reference and a reference into text: a custom format gives
 * its profile's id after "custom:", a built-in one its catalogue key.
 */
#include "documents/current/FormatReferenceOf.h"

namespace qv {

FormatReference formatReferenceOf(const FormatContext& context) {
  FormatReference reference;
  reference.kind = context.kind;
  if (context.kind == kFormatCustom && context.customFormat)
    reference.customId = context.customFormat->definition.id;
  return reference;
}

std::u16string formatReferenceText(const FormatReference& reference) {
  if (reference.kind == kFormatCustom) return u"custom:" + reference.customId;
  return std::u16string(builtinFormatInfo(reference.kind).key);
}

}  // namespace qv
