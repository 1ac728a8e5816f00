#pragma once
// Where the running program's knowledge pack lies: the executable registers the bytes it carries before
// anything asks for them; a program that registers none carries no pack.

#include <cstdint>
#include <span>

namespace qv {

void registerKnowledgePackBytes(std::span<const std::uint8_t> bytes);
// Empty when nothing was registered.
std::span<const std::uint8_t> knowledgePackBytes();

// The pack the build embedded; defined only in the executable, by the source the build makes.
std::span<const std::uint8_t> embeddedKnowledgePack();

}  // namespace qv
