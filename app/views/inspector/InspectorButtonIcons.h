#pragma once
// The symbols of the Inspector's header buttons, drawn by our code: pause or play, a magnifier, a bell
// and three dots for the More menu.

#include <QIcon>

namespace qv::app {

// For button 700 the symbol follows `paused` (play while paused, pause while live).
QIcon inspectorButtonIcon(int buttonId, bool paused);

}  // namespace qv::app
