#pragma once
// The colour dialog for a series colour of the user's own.

#include <cstdint>
#include <optional>

class QWidget;

namespace qv::app {

// 0xRRGGBB the user chose, starting from `current` (the palette's first colour when none); none when
// the dialog was cancelled.
std::optional<std::uint32_t> chooseCustomColor(QWidget* owner, std::optional<std::uint32_t> current);

}  // namespace qv::app
