// The platform's native share sheet: a message (subject and text) handed to the apps the
// player can share with. Headless runs record it; the window shows a stand-in sheet.
#pragma once

#include <string>

namespace engine {

/// The share sheet, found through `World::service<NativeShare>()`.
///
/// Backend contract: `share` returns at once and never waits for the player. Where a sheet is
/// really shown it counts as leaving the application: the game loses the focus while the sheet
/// is up and gains it when the sheet closes, both delivered as ordinary application focus
/// changes on later frames. One sheet at a time: a request while a sheet is up is logged and
/// dropped, so one visit gives one return. Main thread only; the backend never calls the game.
class NativeShare {
public:
    /// Releases the facility.
    virtual ~NativeShare() = default;
    /// Opens the share sheet titled `subject` with the message `text`.
    virtual void share(const std::string& subject, const std::string& text) = 0;
    /// True while a sheet is up (always false where none is shown).
    virtual bool sheetOpen() const = 0;
};

}  // namespace engine
