// LanguageChoice: the settings panel's language button, which moves on to the next language.
#pragma once

#include "engine_api/component.h"

/// On the language button of the settings panel.
class LanguageChoice : public engine::Component {
public:
    /// Button handler: the next language of the package's list becomes current at once (after
    /// the last comes the first). Nothing without a package.
    void nextlanguage();
};
