// The window's share sheet: its canvas, the clipboard, and the focus events that make opening
// and closing it a departure from the game and a return to it.
#include "backends/sdl/sdl_share_sheet.h"

#include <string>

#include "engine_api/localization.h"
#include "engine_api/log.h"
#include "engine_api/ui.h"

namespace backends::sdl {

namespace {

namespace ui = engine::ui;

// Sorting order over every canvas of the game and of the simulated ads: the sheet is the
// system's, not the game's.
constexpr int kSheetOrder = 200;

// A text of the sheet in the player's language.
class SheetText final : public engine::LanguageObserver {
public:
    // `val` is shown as it comes; the lookup under `key` has already happened by the time this
    // runs. An object without a Text is left alone.
    void OnLanguageChanged(const std::string& val) override {
        if (auto* t = getComponent<ui::Text>()) t->setText(val);
    }
};

// A localization key paired with the English shown when that key cannot be looked up.
struct Word {
    const char* key;
    const char* english;  // for a world without the localization package
};
constexpr Word kTitle{"share.sheetTitle", "Share via"};
constexpr Word kSendWord{"share.sheetSend", "SHARE"};
constexpr Word kCancelWord{"share.sheetCancel", "CANCEL"};
constexpr Word kCopied{"share.sheetCopied", "The message is on the clipboard"};

// Falls back to English in two cases: the world has no localization service, or its table lacks
// the key. A missing translation therefore never shows as a raw key.
std::string wordOf(engine::World& w, const Word& word) {
    engine::Localization* loc = w.service<engine::Localization>();
    return loc && loc->table().has(word.key) ? loc->text(word.key) : word.english;
}

// Writes the word for the current language at once, then attaches a SheetText holding the same
// key, so that a later language change rewrites it.
ui::Text& localText(engine::World& w, const char* name, engine::Object& parent, const ui::RectLayout& l,
                    const Word& word, int size, engine::Color colour) {
    ui::Text& t = ui::createText(w, name, parent, l, wordOf(w, word), size);
    t.setColor(colour);
    t.object().addComponent<SheetText>().key = word.key;
    return t;
}

}  // namespace

// The canvas outlives scene loads, so it has to be destroyed here; its button listeners also hold
// `this`. The service slot is cleared only if it still points to this sheet, which leaves a
// replacement in place.
SdlShareSheet::~SdlShareSheet() {
    if (engine::Object* c = canvas_.get()) world_.destroyImmediate(*c);
    if (world_.service<engine::NativeShare>() == this) world_.provide<engine::NativeShare>(nullptr);
}

void SdlShareSheet::share(const std::string& subject, const std::string& text) {
    // Returning here keeps the text of the sheet already up and avoids a second focus loss, which
    // the single gain from `close` would not match.
    if (open_) {
        world_.log().error("share: the share sheet is already up; \"" + subject + "\" is not shared again");
        return;
    }
    // Built on the first share, and again if the canvas has since been destroyed.
    if (!canvas_) build();
    // A clipboard failure is only logged; the sheet still opens.
    if (SDL_SetClipboardText(text.c_str()) != 0)
        world_.log().error(std::string("share: cannot copy the message to the clipboard: ") + SDL_GetError());
    if (auto* s = subject_.get()) s->setText(subject);
    if (auto* m = message_.get()) m->setText(text);
    open_ = true;
    if (engine::Object* sheet = sheet_.get()) sheet->setActive(true);
    world_.log().info("share: sheet up for \"" + subject + "\"");
    pushFocus(false);
}

void SdlShareSheet::close(bool sent) {
    // A repeated close must not push a focus gain that has no loss before it.
    if (!open_) return;
    open_ = false;
    if (engine::Object* sheet = sheet_.get()) sheet->setActive(false);
    world_.log().info(sent ? "share: shared" : "share: cancelled");
    pushFocus(true);
}

// SDL copies the event into its queue, so a local is enough. It is handled when the queue is next
// drained, not during this call.
void SdlShareSheet::pushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId_;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_PushEvent(&e) < 0) world_.log().error(std::string("share: cannot post the focus change: ") + SDL_GetError());
}

void SdlShareSheet::build() {
    engine::World& w = world_;
    ui::Canvas& canvas = ui::createCanvas(w, "share sheet");
    canvas.sortingOrder = kSheetOrder;
    engine::Object& root = canvas.object();
    w.dontDestroyOnLoad(root);
    canvas_ = &root;

    // The veil takes every tap that misses the sheet, as the system's sheet does on a phone.
    engine::Object& veil = ui::createPanel(w, kSheet, root, ui::RectLayout::stretch(), {0, 0, 0, 0.55f}).object();
    // Showing and hiding act on the veil, which carries the card and everything on it, while the
    // canvas itself stays.
    sheet_ = &veil;
    const engine::Color ink{0.12f, 0.12f, 0.16f, 1};
    const engine::Color grey{0.4f, 0.4f, 0.45f, 1};
    // Positions are the top edges of the card's rows.
    engine::Object& card =
        ui::createPanel(w, "sharesheetcard", veil, {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 980}}, {0.97f, 0.97f, 0.98f, 1})
            .object();
    localText(w, "sharesheettitle", card, ui::RectLayout::at({0.5f, 0}, {0, 40}, {1000, 70}), kTitle, 46, grey);
    subject_ = &ui::createText(w, kSubject, card, ui::RectLayout::at({0.5f, 0}, {0, 110}, {1000, 80}), "", 56);
    subject_->setColor(ink);
    ui::createPanel(w, "sharesheetbox", card, ui::RectLayout::at({0.5f, 0}, {0, 220}, {960, 380}), {0.9f, 0.91f, 0.94f, 1});
    // Inset by 20 on every side of the box: 960 - 2 * 20 = 920 wide, 380 - 2 * 20 = 340 high,
    // starting at 220 + 20 = 240.
    message_ = &ui::createText(w, kMessage, card, ui::RectLayout::at({0.5f, 0}, {0, 240}, {920, 340}), "", 40,
                               ui::TextAnchor::UpperLeft);
    message_->setColor(ink);
    localText(w, "sharesheetcopied", card, ui::RectLayout::at({0.5f, 0}, {0, 620}, {1000, 60}), kCopied, 34, grey);

    // The button's own label is left empty because the word is a separate child that follows the
    // language. With offsets of -250 and 250 and a width of 440, the two buttons stand 60 apart.
    ui::Button& send = ui::createButton(w, kSend, card, ui::RectLayout::at({0.5f, 0}, {-250, 760}, {440, 150}), "",
                                        {0.2f, 0.55f, 0.95f, 1});
    localText(w, "Text", send.object(), ui::RectLayout::stretch(), kSendWord, 50, {1, 1, 1, 1});
    send.onClick.addListener([this] { close(true); });
    ui::Button& cancel = ui::createButton(w, kCancel, card, ui::RectLayout::at({0.5f, 0}, {250, 760}, {440, 150}), "",
                                          {0.85f, 0.86f, 0.9f, 1});
    localText(w, "Text", cancel.object(), ui::RectLayout::stretch(), kCancelWord, 50, ink);
    cancel.onClick.addListener([this] { close(false); });
    // Starts hidden; `share` fills in the subject and message before activating it.
    veil.setActive(false);
}

}  // namespace backends::sdl
