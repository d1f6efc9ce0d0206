// One kept libcurl easy handle doing a form POST with curl_easy_perform (see easy_reference.h).
#include "easy_reference.h"

#include <curl/curl.h>

namespace bench {

namespace {

// libcurl may call this several times for one reply, so each piece is appended; returning any
// other count than the one received would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

}  // namespace

EasyPost::EasyPost() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    easy_ = curl_easy_init();
    // The same encodings the game's client offers.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && (info->features & CURL_VERSION_LIBZ)) acceptEncoding_ = "gzip, deflate";
}

// The handle must go before the global cleanup that balances the constructor's init; a null handle
// is ignored.
EasyPost::~EasyPost() {
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    curl_global_cleanup();
}

bool EasyPost::post(const std::string& url, const std::string& body) {
    CURL* easy = static_cast<CURL*>(easy_);
    if (!easy) return false;
    // The handle keeps its connection between calls, but collect only appends, so the last reply
    // must go first.
    reply_.clear();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "WeighInRun/1.0.0");
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, acceptEncoding_.empty() ? nullptr : acceptEncoding_.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl does not copy the body; it only has to outlive the blocking perform below.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&reply_));
    if (curl_easy_perform(easy) != CURLE_OK) return false;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // An HTTP error still counts as CURLE_OK: a 404 returns false here, with its page left in
    // reply_.
    return status == 200;
}

}  // namespace bench
