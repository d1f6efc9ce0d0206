// ShareOffers: the settings panel's share and subscribe buttons. Each starts a rewarded request
// whose callback brings the coin balances and the offers up to date.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the settings panel. Button handlers: `sharegroup` (share kind "G"), `sharefriends`
/// (kind "N") and `subscribechannel` (the channel visit); the subscribe button is shown only
/// while the subscription reward has not been granted.
class ShareOffers : public engine::Component {
public:
    /// The subscribe button's object.
    engine::Ref<engine::Object> subscribeButton;

    void sharegroup();
    void sharefriends();
    void subscribechannel();
    /// Shows the subscribe button while the subscription flag is not set.
    void refresh();

protected:
    void onEnable() override { refresh(); }
};
