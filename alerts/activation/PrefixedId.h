#pragma once
// Identifiers of monitors ("m") and activation leases ("l"): the letter and 16 lower-case hexadecimal
// digits of 64 random bits.

#include <string>
#include <string_view>

namespace qv {

std::u16string newPrefixedId(char16_t letter);
bool isPrefixedId(std::u16string_view id, char16_t letter);

}  // namespace qv
