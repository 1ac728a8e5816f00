#pragma once

namespace qv {

// The number of cells a code point takes: 0 for marks that are drawn on another character (dropped by
// the screen), 2 for East Asian wide characters and emoji, 1 otherwise.
int terminalCharWidth(char32_t codepoint);

}  // namespace qv
