// The desktop's application lifecycle: a quit request is a flag the frame loop reads.
#pragma once

#include "platform/app_lifecycle.h"

namespace backends {

/// A quit request kept as a flag; the loop that owns it stops when it is set.
class FlagAppLifecycle final : public engine::AppLifecycle {
public:
    void requestQuit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }

private:
    bool quit_ = false;
};

}  // namespace backends
