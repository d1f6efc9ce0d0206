// The window's share sheet: a stand-in for a phone's, drawn over the game with the message and
// the two choices a phone offers. The message goes to the clipboard, and the sheet counts as
// leaving the application: focus is lost while it is up and gained when it closes.
#pragma once

#include <SDL.h>

#include "platform/native_share.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/world.h"

namespace backends::sdl {

/// A share sheet in its own canvas (over every other, kept across scene loads), made at the
/// first share. Opening it copies the text to the clipboard with SDL_SetClipboardText and pushes
/// a window focus-lost event; either choice closes it and pushes a focus-gained event, so the
/// game sees an ordinary focus change on later frames. A share asked for while the sheet is up
/// is logged and dropped. The sheet's words follow the player's language.
class SdlShareSheet final : public engine::NativeShare {
public:
    /// Names of the sheet's objects, for the tests that tap them.
    static constexpr const char* kSheet = "sharesheet";
    static constexpr const char* kSend = "sharesheetsend";
    static constexpr const char* kCancel = "sharesheetcancel";
    static constexpr const char* kSubject = "sharesheetsubject";
    static constexpr const char* kMessage = "sharesheetmessage";

    /// A sheet over `world` for the window `windowId`; both must outlive it.
    SdlShareSheet(engine::World& world, Uint32 windowId) : world_(world), windowId_(windowId) {}
    /// Takes its canvas down if the world still has it.
    ~SdlShareSheet() override;
    SdlShareSheet(const SdlShareSheet&) = delete;
    SdlShareSheet& operator=(const SdlShareSheet&) = delete;

    void share(const std::string& subject, const std::string& text) override;
    bool sheetOpen() const override { return open_; }
    /// Closes the sheet as the player's choice does (`sent` for the share button); nothing when
    /// it is not up.
    void close(bool sent);

private:
    void build();
    void pushFocus(bool gained);

    engine::World& world_;
    Uint32 windowId_;
    bool open_ = false;
    engine::Ref<engine::Object> canvas_;
    engine::Ref<engine::Object> sheet_;
    engine::Ref<engine::ui::Text> subject_;
    engine::Ref<engine::ui::Text> message_;
};

}  // namespace backends::sdl
