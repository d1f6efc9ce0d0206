// UITextObserver3D: writes the language's text into a 3D text.
#include "shell/uitextobserver3d.h"

void UITextObserver3D::OnLanguageChanged(const std::string& val) {
    if (engine::ui::Text3D* t = textHolder.get()) t->setText(val);
}
