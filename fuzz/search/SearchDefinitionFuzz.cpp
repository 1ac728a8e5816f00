// Reads arbitrary UTF-16 text as a search definition and as a saved-search file, and checks what must
// hold of every answer: a refusal carries a message, a definition that reads is written in a form that
// reads back into an equal definition and the same text, and the checks judge it without failing.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/checks/DefinitionChecks.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/saved/SavedSearchFile.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkDefinition(std::u16string_view text) {
  const auto definition = qv::parseSearchDefinition(text);
  require(definition.hasValue() || !definition.problem().empty());
  if (!definition) return;
  const std::u16string written = qv::writeSearchDefinitionJson(*definition);
  const auto again = qv::parseSearchDefinition(written);
  require(again.hasValue());
  require(*again == *definition);
  require(qv::writeSearchDefinitionJson(*again) == written);
  (void)qv::validateDefinition(*definition);
  (void)qv::liveAlertProblems(*definition);
}

void checkSavedSearch(std::u16string_view text) {
  const auto search = qv::parseSavedSearch(text);
  require(search.hasValue() || !search.problem().empty());
  if (!search) return;
  const auto again = qv::parseSavedSearch(qv::writeSavedSearchJson(*search));
  require(again.hasValue());
  require(again->definition == search->definition && again->id == search->id && again->name == search->name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  checkDefinition(text);
  checkSavedSearch(text);
  return 0;
}
