#pragma once
// The one place where UTF-16 text crosses into Qt and back; both sides are UTF-16, so nothing is
// re-encoded.

#include <QString>

#include <string>
#include <string_view>

namespace qv::ui {

inline QString toQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string fromQString(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

}  // namespace qv::ui
