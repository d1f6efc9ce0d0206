// libFuzzer target: arbitrary bytes as a reply of the studio's server, read the way the settings
// fetch reads it (and the games-list and XML readers alongside). A parsed record must survive a
// JSON round trip unchanged; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "promo/orbelgames_records.h"
#include "promo/orbelsettings_records.h"
#include "promo/record_xml.h"
#include "promo/server_reply.h"

namespace {

template <class R>
void requireRoundTrip(const R& record) {
    const auto again = promo::parseRecordJson<R>(promo::recordJsonText(record));
    if (!again || !(*again == record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    const auto settings = promo::readServerReply<OrbelBasicGameSettings>(R"({"basicSettings":)", reply, false);
    if (settings.kind == promo::ServerReply<OrbelBasicGameSettings>::Kind::Parsed) {
        if (!settings.record) std::abort();
        requireRoundTrip(*settings.record);
    }

    const auto games = promo::readServerReply<OrbelGamesList>(R"({"gamesdata":)", reply, true);
    if (games.kind == promo::ServerReply<OrbelGamesList>::Kind::Parsed) requireRoundTrip(*games.record);

    try {
        (void)promo::parseRecordXml<OrbelBasicGameSettings>(reply);
    } catch (const promo::RecordParseError&) {
        // Not a settings document: the expected outcome for most inputs.
    }
    return 0;
}
