// GoogleTest printers that show the studio records as their JSON text in failure messages.
#pragma once

#include <ostream>

#include "promo/orbelgames_records.h"
#include "promo/orbelsettings_records.h"
#include "promo/record_json.h"

inline void PrintTo(const OrbelBasicGameSettingsData& record, std::ostream* out) {
    *out << promo::recordJsonText(record);
}
inline void PrintTo(const OrbelBasicGameSettings& record, std::ostream* out) { *out << promo::recordJsonText(record); }
inline void PrintTo(const OrbelGameListData& record, std::ostream* out) { *out << promo::recordJsonText(record); }
inline void PrintTo(const OrbelGamesList& record, std::ostream* out) { *out << promo::recordJsonText(record); }
