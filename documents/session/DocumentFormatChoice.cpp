#include "documents/session/DocumentFormatChoice.h"

namespace qv {

namespace {

bool usable(const FormatReference& reference) {
  // A custom profile needs the custom formats store, which the integrator wires here.
  return reference.kind < kFormatCustom;
}

}  // namespace

std::optional<FormatReference> resolveDocumentFormat(const DocumentOptions& options,
                                                     std::u16string_view /*path*/) {
  if (options.formatExplicit) {
    FormatReference chosen{options.formatKind,
                           options.formatKind == kFormatCustom ? options.customFormatName : std::u16string()};
    if (usable(chosen)) return chosen;
  }
  if (options.requestedFormat && usable(*options.requestedFormat)) return options.requestedFormat;
  return std::nullopt;
}

}  // namespace qv
