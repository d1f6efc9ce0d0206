// OperatorAccess over OpenSSL's SHA-256, random bytes and constant-time comparison; the token
// file is created whole with mode 0600 (written under a name of its own, then linked into place).
#include "operator_access.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace studio {

namespace {

// Turns one long-lived operator token into sessions that expire. The token, given directly or
// obtained through fromFile, is kept as a SHA-256 digest; login compares digests, counts failures
// per client address and stores a session under a random id, which session and logout then look
// up. Those three methods share the session and failure maps and hold the mutex throughout, while
// the static helpers touch no shared state.
constexpr std::size_t kMinTokenLength = 16;
constexpr std::size_t kMaxSessions = 200;

std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // Text of nothing but white space becomes empty, which the constructor then refuses as too
    // short.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

}  // namespace

std::string OperatorAccess::randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size())) != 1) {
        throw std::runtime_error("no random bytes for a token");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned, or the shift could give a negative index. Each byte yields two
    // digits, high half first: 0xa7 becomes "a7", so 24 bytes make 48 characters.
    for (unsigned char c : raw) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool OperatorAccess::sameSecret(std::string_view a, std::string_view b) {
    // Equal-length digests, so neither the length nor the first difference shows in the time.
    const Digest da = digestOf(a), db = digestOf(b);
    return CRYPTO_memcmp(da.data(), db.data(), da.size()) == 0;
}

OperatorAccess::Digest OperatorAccess::digestOf(std::string_view text) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

OperatorAccess::OperatorAccess(std::string_view token) {
    if (token.size() < kMinTokenLength) {
        throw std::runtime_error("the operator token needs at least " + std::to_string(kMinTokenLength) +
                                 " characters");
    }
    tokenDigest_ = digestOf(token);
}

OperatorAccess::OperatorAccess(OperatorAccess&& other) noexcept
    : tokenDigest_(other.tokenDigest_),
      sessions_(std::move(other.sessions_)),
      failures_(std::move(other.failures_)),
      nextBrakedAnswer_(other.nextBrakedAnswer_),
      overall_(other.overall_) {}

OperatorAccess OperatorAccess::fromFile(const std::filesystem::path& file, Loaded* loaded) {
    if (loaded) loaded->file = file;
    // The token is written whole to a file of its own, then linked to its name: two servers starting
    // at once on one token file never see it half written, and the second takes the first's token.
    const std::string token = randomHex(24);
    const std::filesystem::path draft = file.string() + ".new-" + randomHex(8);
    const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create the operator token file " + file.string());
    const std::string line = token + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = ::close(fd) == 0;
    const bool linked = written && closed && ::link(draft.c_str(), file.c_str()) == 0;
    const int linkError = errno;
    std::error_code ignored;
    std::filesystem::remove(draft, ignored);
    if (!written || !closed) throw std::runtime_error("cannot write the operator token to " + file.string());
    if (linked) {
        if (loaded) loaded->token = token;
        return OperatorAccess(token);
    }
    if (linkError != EEXIST) throw std::runtime_error("cannot create the operator token file " + file.string());
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) throw std::runtime_error("cannot read " + file.string());
    // Whoever owns the file can plant a token; it must be the server's own user.
    if (info.st_uid != ::geteuid()) {
        throw std::runtime_error("the operator token file " + file.string() + " belongs to user " +
                                 std::to_string(info.st_uid) + ", not to this server's user " +
                                 std::to_string(::geteuid()) + "; remove it or give it to this user (chown)");
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw std::runtime_error("the operator token file " + file.string() +
                                 " may be read by others; make it the owner's only (chmod 600)");
    }
    std::ifstream in(file);
    const std::string kept = trimmed({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    return OperatorAccess(kept);
}

OperatorAccess::LoginResult OperatorAccess::login(std::string_view token, const std::string& who,
                                                  const std::string& clientAddress, std::string& sessionId) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    const Digest given = digestOf(token);
    if (CRYPTO_memcmp(given.data(), tokenDigest_.data(), given.size()) != 0) {
        // Forget addresses that have been quiet for a minute, so the table stays small.
        for (auto it = failures_.begin(); it != failures_.end();) {
            it = now - it->second.since > std::chrono::minutes(1) && it->second.nextAnswer < now ? failures_.erase(it)
                                                                                                   : std::next(it);
        }
        Failures& failures = failures_[clientAddress];
        if (now - failures.since > std::chrono::minutes(1)) failures = {0, now, now};
        if (now - overall_.since > std::chrono::minutes(1)) overall_ = {0, now, now};
        // Many addresses (all of 127.0.0.0/8 on this machine) must not add up to fast guessing.
        const bool prompt = ++failures.count <= kPromptRefusals && ++overall_.count <= kPromptRefusalsOverall;
        if (prompt) return {false, now};
        // A refusal says the guess was wrong, so it comes no sooner than the brakes allow,
        // however many connections ask at once.
        const auto answerAt = std::max({now, failures.nextAnswer, nextBrakedAnswer_});
        failures.nextAnswer = answerAt + kAddressBrake;
        nextBrakedAnswer_ = answerAt + kOverallBrake;
        return {false, answerAt};
    }
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        it = it->second.expires < now ? sessions_.erase(it) : std::next(it);
    }
    if (sessions_.size() >= kMaxSessions) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->second.expires < oldest->second.expires) oldest = it;
        }
        sessions_.erase(oldest);
    }
    sessionId = randomHex(32);
    sessions_[sessionId] = {who, randomHex(32), now + kSessionLifetime};
    return {true, now};
}

std::optional<OperatorSession> OperatorAccess::session(std::string_view sessionId) {
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end()) return std::nullopt;
    if (found->second.expires < std::chrono::steady_clock::now()) {
        sessions_.erase(found);
        return std::nullopt;
    }
    // Returns a copy, usable after the lock is released. Looking a session up does not prolong it;
    // it ends eight hours after login.
    return found->second;
}

void OperatorAccess::logout(std::string_view sessionId) {
    std::lock_guard lock(mutex_);
    if (const auto found = sessions_.find(sessionId); found != sessions_.end()) sessions_.erase(found);
}

}  // namespace studio
