#pragma once
// The words of the Inspector's menus: the text each row action shows as a menu item, the field
// actions of a record field's menu, and the main-window commands the Inspector sends.

#include <cstdint>
#include <string_view>

#include "app/commands/CommandIds.h"
#include "app/views/services/FieldAction.h"
#include "documents/inspector/InspectorModel.h"

namespace qv::app {

// The menu text of a row action ("Change &Encoding..."); empty for none or an unknown value.
std::u16string_view inspectorActionText(InspectorAction action);
// Actions that open a menu of their own: their rows show a chevron.
bool inspectorActionOpensMenu(InspectorAction action);

}  // namespace qv::app
