// UITextObserver: one observer for both kinds of text object.
#include "shell/uitextobserver.h"

#include "engine_api/object.h"

void UITextObserver::OnLanguageChanged(const std::string& val) {
    textHolder = object().getComponent<engine::ui::Text>();
    if (engine::ui::Text* t = textHolder.get()) {
        t->setText(val);
        return;
    }
    if (auto* t3 = object().getComponent<engine::ui::Text3D>()) t3->setText(val);
}
