// LanguageChoice: cycles the package's languages; the observers follow at once.
#include "shell/language_choice.h"

#include "engine_api/localization.h"
#include "engine_api/world.h"

void LanguageChoice::nextlanguage() {
    if (engine::Localization* loc = world().service<engine::Localization>()) loc->nextLanguage();
}
