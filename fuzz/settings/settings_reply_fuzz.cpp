// libFuzzer target: arbitrary bytes as a reply of the studio's server, read the way the settings
// fetch reads it (and the games-list and XML readers alongside, and the JSON reader on the bare
// text). A parsed record must survive a JSON round trip unchanged; a refused one must say why in
// a short text; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "promo/orbelgames_records.h"
#include "promo/orbelsettings_records.h"
#include "promo/record_xml.h"
#include "promo/server_reply.h"

namespace {

// Error texts quote outside text only in short, however long the input.
constexpr std::size_t kLongestError = 400;

template <class R>
void requireRoundTrip(const R& record) {
    const auto again = promo::parseRecordJson<R>(promo::recordJsonText(record));
    if (!again || !(*again == record)) std::abort();
}

template <class R>
void requireSound(const promo::ServerReply<R>& reply) {
    using Kind = typename promo::ServerReply<R>::Kind;
    if (reply.kind == Kind::Parsed) {
        if (!reply.record) std::abort();
        requireRoundTrip(*reply.record);
    } else if (reply.kind == Kind::Invalid) {
        if (reply.record || reply.error.empty() || reply.error.size() > kLongestError) std::abort();
    }
}

void requireShort(const promo::RecordParseError& error) {
    if (std::string_view(error.what()).size() > kLongestError) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    requireSound(promo::readServerReply<OrbelBasicGameSettings>(R"({"basicSettings":)", reply, false));
    requireSound(promo::readServerReply<OrbelGamesList>(R"({"gamesdata":)", reply, true));

    try {
        if (const auto settings = promo::parseRecordJson<OrbelBasicGameSettings>(reply)) requireRoundTrip(*settings);
    } catch (const promo::RecordParseError& error) {
        requireShort(error);
    }
    try {
        (void)promo::parseRecordXml<OrbelBasicGameSettings>(reply);
    } catch (const promo::RecordParseError& error) {
        // Not a settings document: the expected outcome for most inputs.
        requireShort(error);
    }
    return 0;
}
