// Masks arbitrary text cut at a place the input chooses, as the answers to AI clients cut log text, with
// the built-in rules: the matchers' limits must hold on any text, and the same cut text must always come
// back masked the same way (the matchers keep their text and match data between calls).

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "ai/protection/AiRedaction.h"
#include "core/text/utf/Utf.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::u16string text =
      qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  const std::size_t cut = text.empty() ? 0 : (std::size_t{data[0]} << 8 | data[1]) % (text.size() + 1);
  const std::u16string_view kept = std::u16string_view(text).substr(0, cut);
  const auto protection = qv::builtinProtectionRules();
  require(protection != nullptr);
  std::lock_guard lock(protection->mutex);
  const std::u16string masked = qv::redactCutForAi(*protection, kept);
  (void)qv::redactForAi(*protection, text);
  require(qv::redactCutForAi(*protection, kept) == masked);
  return 0;
}
