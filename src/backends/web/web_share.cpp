// The page's share sheet: navigator.share with the focus changes a phone's sheet makes, or the
// game's own sheet and the browser's clipboard.
#include "backends/web/web_share.h"

#include <emscripten.h>

namespace {

// How the browser's sheet closed, as the page's JavaScript reports it.
constexpr int kShared = 1;
constexpr int kCancelled = 0;

// Where the page writes the reason of a failure before it calls back, and its size.
constexpr int kReasonSize = 256;
char reasonBuffer[kReasonSize];

backends::web::WebShare* current = nullptr;

}  // namespace

EM_JS(int, weighin_share_available, (), {
    return typeof navigator.share === "function" ? 1 : 0;
});

// The outcome goes back through weighin_share_closed: 1 shared, 0 cancelled by the player
// (the browser's AbortError), -1 failed, with the reason in the buffer.
EM_JS(void, weighin_share_open, (const char* subject, const char* text, char* reason, int reasonSize), {
    var answer = function(outcome, why) {
        stringToUTF8(why, reason, reasonSize);
        Module._weighin_share_closed(outcome);
    };
    var message = { title: UTF8ToString(subject), text: UTF8ToString(text) };
    try {
        navigator.share(message).then(function() { answer(1, ""); }, function(e) {
            var name = (e && e.name) || "Error";
            answer(name === "AbortError" ? 0 : -1, name + ": " + ((e && e.message) || e));
        });
    } catch (e) {
        // A browser that throws at once (no user gesture, a message it will not take) still closes
        // the departure it began, on a later frame.
        setTimeout(function() { answer(-1, ((e && e.name) || "Error") + ": " + ((e && e.message) || e)); }, 0);
    }
});

// The clipboard needs a secure page (https or this machine); elsewhere (a phone on the local
// network over http) a hidden text field is copied instead, which the gesture that led to the
// share allows.
EM_JS(void, weighin_share_copy, (const char* text, char* reason, int reasonSize), {
    var message = UTF8ToString(text);
    var failed = function(why) {
        stringToUTF8(why, reason, reasonSize);
        Module._weighin_share_copy_failed();
    };
    var byField = function() {
        var field = document.createElement("textarea");
        field.value = message;
        field.setAttribute("readonly", "");
        field.style.position = "fixed";
        field.style.opacity = "0";
        document.body.appendChild(field);
        field.select();
        var copied = false;
        try { copied = document.execCommand("copy"); } catch (e) { copied = false; }
        field.remove();
        return copied;
    };
    if (navigator.clipboard && typeof navigator.clipboard.writeText === "function") {
        navigator.clipboard.writeText(message).then(function() {}, function(e) {
            if (!byField()) failed(((e && e.name) || "Error") + ": " + ((e && e.message) || e));
        });
    } else if (!byField()) {
        failed("the browser has no clipboard for this page");
    }
});

namespace backends::web {

WebShare::WebShare(engine::NativeShare& fallback, engine::Log& log, Uint32 windowId)
    : fallback_(fallback), log_(log), windowId_(windowId) {
    current = this;
}

WebShare::~WebShare() {
    if (current == this) current = nullptr;
}

void WebShare::share(const std::string& subject, const std::string& text) {
    if (sheetOpen()) {
        log_.error("share: the share sheet is already up; \"" + subject + "\" is not shared again");
        return;
    }
    if (!weighin_share_available()) {
        weighin_share_copy(text.c_str(), reasonBuffer, kReasonSize);
        fallback_.share(subject, text);
        return;
    }
    open_ = true;
    log_.info("share: the browser's sheet up for \"" + subject + "\"");
    pushFocus(false);
    weighin_share_open(subject.c_str(), text.c_str(), reasonBuffer, kReasonSize);
}

void WebShare::closed(int outcome, const std::string& why) {
    if (!open_) return;
    open_ = false;
    if (outcome == kShared)
        log_.info("share: shared");
    else if (outcome == kCancelled)
        log_.info("share: cancelled");
    else
        log_.error("share: the browser's sheet failed (" + why + ")");
    pushFocus(true);
}

void WebShare::copyFailed(const std::string& why) {
    log_.error("share: cannot copy the message to the clipboard: " + why);
}

void WebShare::pushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId_;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_PushEvent(&e) < 0) log_.error(std::string("share: cannot post the focus change: ") + SDL_GetError());
}

}  // namespace backends::web

extern "C" EMSCRIPTEN_KEEPALIVE void weighin_share_closed(int outcome) {
    reasonBuffer[kReasonSize - 1] = '\0';
    if (current) current->closed(outcome, reasonBuffer);
}

extern "C" EMSCRIPTEN_KEEPALIVE void weighin_share_copy_failed() {
    reasonBuffer[kReasonSize - 1] = '\0';
    if (current) current->copyFailed(reasonBuffer);
}
