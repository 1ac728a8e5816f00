#pragma once
// The events the Explorer's workers, its folder watcher and its drop-downs post to the panel.

#include <QEvent>

namespace qv::app {

inline constexpr auto kListingsReadyEvent = static_cast<QEvent::Type>(QEvent::User + 60);
inline constexpr auto kFolderChangedEvent = static_cast<QEvent::Type>(QEvent::User + 61);
inline constexpr auto kFilterPresetEvent = static_cast<QEvent::Type>(QEvent::User + 62);
inline constexpr auto kAddressChoiceEvent = static_cast<QEvent::Type>(QEvent::User + 63);
inline constexpr auto kEventChannelsEvent = static_cast<QEvent::Type>(QEvent::User + 64);
inline constexpr auto kArchiveEntriesEvent = static_cast<QEvent::Type>(QEvent::User + 65);

// A drop-down choice, carried with its index so the combo box finishes its own update first.
class ExplorerChoiceEvent : public QEvent {
 public:
  ExplorerChoiceEvent(QEvent::Type type, int index) : QEvent(type), index_(index) {}
  int index() const { return index_; }

 private:
  int index_;
};

}  // namespace qv::app
