// TextObserver: writes the language's text into a 3D text.
#include "shell/textobserver.h"

void TextObserver::OnLanguageChanged(const std::string& val) {
    if (engine::ui::Text3D* t = textHolder.get()) t->setText(val);
}
