// Reads arbitrary text as an event-log URI and checks what must hold of every answer: a parsed source
// written back as a URI parses again to the same source, every channel survives the percent codec, and
// a source only an outside client named is never taken for a local channel when it is not one.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/text/utf/Utf.h"
#include "sources/descriptor/EventLogSource.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void checkText(std::u16string_view text) {
  const auto source = qv::parseEventLogSourceText(text, qv::SourceOrigin::OutsideClient);
  require(!source || qv::isEventLogUri(text));
  if (source) {
    const std::u16string uri = qv::eventLogSourceUri(*source);
    const auto again = qv::parseEventLogSourceText(uri);
    require(again.has_value());
    require(again->kind == source->kind && again->computer == source->computer &&
            again->channel == source->channel && again->path == source->path);
    require(qv::sameEventLogSource(*source, *again));
    require(qv::eventLogSourceNeedsApproval(*source) ==
            (source->kind == qv::EventLogSourceKind::LogFile || !source->computer.empty()));
    (void)qv::eventChannelDisplayName(*source);
  }
  const auto decoded = qv::percentDecodeChannel(text);
  if (decoded) require(qv::percentDecodeChannel(qv::percentEncodeChannel(*decoded)) == *decoded);
  require(qv::percentDecodeChannel(qv::percentEncodeChannel(text)) == std::u16string(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks how the rest is read: as UTF-16 units, or as UTF-8 behind one of the prefixes
  // so that the fuzzer need not find them first.
  const std::uint8_t selector = data[0];
  ++data, --size;
  if (selector & 1) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    checkText(text);
    return 0;
  }
  static const char16_t* const kPrefixes[] = {u"", u"eventlog://", u"evtx://", u"eventlog://local/"};
  std::u16string text = kPrefixes[(selector >> 1) & 3];
  text += qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  checkText(text);
  return 0;
}
