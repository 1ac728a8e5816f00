/*
 * Maps view kinds to their words and back through one table, whose order must match the numeric
 * values of ViewKind because both directions convert between enum value and index.
 */
#include "workspace/viewstate/ViewTransferDescriptor.h"
#include "core/text/lists/TextAtOrFirst.h"

#include <array>

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 3> kViewKindNames = {u"file", u"eventlog", u"metrics"};

}  // namespace

std::u16string_view viewKindName(ViewKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return textAtOrFirst(kViewKindNames, index);
}

std::optional<ViewKind> parseViewKind(std::u16string_view text) {
  for (std::size_t i = 0; i < kViewKindNames.size(); ++i)
    if (kViewKindNames[i] == text) return static_cast<ViewKind>(i);
  return std::nullopt;
}

}  // namespace qv
