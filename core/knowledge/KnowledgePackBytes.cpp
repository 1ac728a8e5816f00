/*
 * Holds the address and size of the registered pack in two atomics, and hands them back as a span
 * that does not own the bytes.
 */
#include "core/knowledge/KnowledgePackBytes.h"

#include <atomic>

namespace qv {

namespace {

std::atomic<const std::uint8_t*> gData{nullptr};
std::atomic<std::size_t> gSize{0};

}  // namespace

void registerKnowledgePackBytes(std::span<const std::uint8_t> bytes) {
  // The size is stored first, so whoever sees the new pointer also finds its size.
  gSize.store(bytes.size());
  gData.store(bytes.data());
}

std::span<const std::uint8_t> knowledgePackBytes() {
  const std::uint8_t* data = gData.load();
  return data == nullptr ? std::span<const std::uint8_t>()
                         : std::span<const std::uint8_t>(data, gSize.load());
}

}  // namespace qv
