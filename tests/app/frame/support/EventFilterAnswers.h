#pragma once
// The event filter dialog answered as the user answers it: levels checked, then OK, or Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/eventfilter/CEventFilterDlg.h"
#include "eventlog/filter/EventFilter.h"
#include "support/window/ModalAnswers.h"

namespace qv::test {

// Checks the boxes of `levels` (kEventLevelError and the others) and clicks OK; the providers the dialog
// offers in its list are read into `offered` first.
inline ModalAnswers::Step acceptEventFilter(std::vector<std::uint32_t> levels,
                                            std::vector<std::u16string>* offered = nullptr) {
  return [levels, offered](QWidget& dialog) {
    constexpr std::array<std::uint32_t, 5> kBoxLevels = {kEventLevelCritical, kEventLevelError,
                                                         kEventLevelWarning, kEventLevelInformation,
                                                         kEventLevelVerbose};
    if (offered != nullptr) {
      const auto* providers = dialog.findChild<QComboBox*>(app::kEventFilterProviderName);
      ASSERT_NE(providers, nullptr);
      for (int i = 0; i < providers->count(); ++i)
        offered->push_back(providers->itemText(i).toStdU16String());
    }
    for (const std::uint32_t level : levels)
      for (std::size_t i = 0; i < kBoxLevels.size(); ++i) {
        if (kBoxLevels[i] != level) continue;
        auto* box = dialog.findChild<QCheckBox*>(app::kEventFilterLevelNames[i]);
        ASSERT_NE(box, nullptr);
        if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton);
      }
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("OK")) return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "the filter dialog has no OK button";
  };
}

inline ModalAnswers::Step cancelEventFilter() {
  return [](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); };
}

}  // namespace qv::test
