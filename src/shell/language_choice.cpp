// LanguageChoice: cycles the package's languages; the observers follow at once.
#include "shell/language_choice.h"

#include "platform/localization.h"
#include "platform/world.h"

void LanguageChoice::nextlanguage() {
    if (engine::Localization* loc = world().service<engine::Localization>()) loc->nextLanguage();
}
