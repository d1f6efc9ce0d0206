// The immediate-mode GUI handle given to onGUI hooks; it forwards to the UI system.
#include "engine_api/ui_gui.h"
#include "engine_api/ui_system.h"

namespace engine::ui {

Vec2 Gui::screenSize() const { return system_.screenSize(); }

bool Gui::button(Rect rect, const std::string& text, const GuiStyle* style) {
    return system_.immediateButton(owner_, rect, text, style);
}

}  // namespace engine::ui
