// The colours and the text and button builders the game's screens and the promotion screens
// share, so that both sets of screens look and follow the player's language alike.
#pragma once

#include <string>
#include <utility>

#include "content/builtin_texts.h"
#include "engine_api/engine.h"
#include "engine_api/ui.h"
#include "shell/pressed_look.h"
#include "shell/uitextobserver.h"

namespace content {

inline constexpr engine::Color kClear{0, 0, 0, 0};
inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kInk{0.12f, 0.12f, 0.18f, 1};
/// The radius of every button's rounded corners, in canvas units.
inline constexpr float kButtonCorner = 28;

/// A centred text in `colour`.
inline engine::ui::Text& label(engine::World& w, const char* name, engine::Object& parent,
                               const engine::ui::RectLayout& l, std::string text, int size,
                               engine::Color colour = kWhite) {
    engine::ui::Text& t =
        engine::ui::createText(w, name, parent, l, std::move(text), size, engine::ui::TextAnchor::MiddleCenter);
    t.setColor(colour);
    return t;
}

/// A label that shows the text of `key` in the player's language.
inline engine::ui::Text& localLabel(engine::World& w, const char* name, engine::Object& parent,
                                    const engine::ui::RectLayout& l, const std::string& key, int size,
                                    engine::Color colour = kWhite) {
    engine::ui::Text& t = label(w, name, parent, l, defaultText(key), size, colour);
    t.object().addComponent<UITextObserver>().key = key;
    return t;
}

/// A button whose caption (the text of `key`, none for an empty key) follows the language, and
/// which darkens while it is held.
inline engine::ui::Button& captioned(engine::World& w, const char* name, engine::Object& parent,
                                     const engine::ui::RectLayout& l, const std::string& key, engine::Color colour) {
    engine::ui::Button& b = engine::ui::createButton(w, name, parent, l, key.empty() ? "" : defaultText(key), colour);
    b.object().addComponent<PressedLook>();
    if (auto* picture = b.object().getComponent<engine::ui::Image>()) picture->cornerRadius = kButtonCorner;
    if (!key.empty())
        if (engine::Object* caption = b.object().find("Text")) caption->addComponent<UITextObserver>().key = key;
    return b;
}

/// Makes a tap on `b` call `handler` of `target`, for as long as `target` lives.
template <class T>
void onClickCall(engine::ui::Button& b, T& target, void (T::*handler)()) {
    engine::Ref<T> ref(&target);
    b.onClick.addPersistentListener([ref, handler] {
        if (T* t = ref.get()) (t->*handler)();
    });
}

}  // namespace content
