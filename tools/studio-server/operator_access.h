// Who may use the dashboard: one operator token (kept as a hash in memory), sessions behind an
// HttpOnly SameSite=Strict cookie, a CSRF token per session, and a brake that slows wrong tokens
// without ever holding back the right one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace studio {

/// A logged-in operator.
struct OperatorSession {
    std::string who;
    std::string csrfToken;
    std::chrono::steady_clock::time_point expires;
};

/// The operator token and the sessions it opened.
class OperatorAccess {
public:
    /// Where the token came from when the server started.
    struct Loaded {
        std::string token;  ///< set only when it was generated just now, to be shown once
        std::filesystem::path file;
    };

    /// Reads the token from `file`, or, when the file does not exist, generates one and writes it
    /// there, readable by the owner only. Refuses (std::runtime_error) a file that others may
    /// read, one owned by another user, or a token shorter than 16 characters.
    static OperatorAccess fromFile(const std::filesystem::path& file, Loaded* loaded = nullptr);
    /// Takes the token as given (at least 16 characters).
    explicit OperatorAccess(std::string_view token);

    OperatorAccess(OperatorAccess&& other) noexcept;

    /// The outcome of a login.
    struct LoginResult {
        bool ok = false;
        /// When a refusal may be answered: at once for the first few wrong tokens of an address
        /// (and of all addresses together) in a minute, later ones one by one, apart per address
        /// and over all addresses. The right token is always answered at once.
        std::chrono::steady_clock::time_point answerAt{};
    };
    /// Opens a session for `who` when `token` is right; `sessionId` receives its cookie value.
    LoginResult login(std::string_view token, const std::string& who, const std::string& clientAddress,
                      std::string& sessionId);
    /// The session of a cookie value, or none (unknown or expired).
    std::optional<OperatorSession> session(std::string_view sessionId);
    /// Ends a session.
    void logout(std::string_view sessionId);

    /// A fresh random text of `bytes` random bytes in hexadecimal.
    static std::string randomHex(std::size_t bytes);
    /// Compares two texts in time that does not depend on where they differ.
    static bool sameSecret(std::string_view a, std::string_view b);

    static constexpr auto kSessionLifetime = std::chrono::hours(8);
    static constexpr int kPromptRefusals = 10;          ///< wrong tokens per address and minute answered at once
    static constexpr int kPromptRefusalsOverall = 100;  ///< the same over all addresses together
    static constexpr auto kAddressBrake = std::chrono::seconds(1);        ///< between later refusals of one address
    static constexpr auto kOverallBrake = std::chrono::milliseconds(50);  ///< between later refusals of all addresses

private:
    using Digest = std::array<std::uint8_t, 32>;
    static Digest digestOf(std::string_view text);

    Digest tokenDigest_{};
    std::mutex mutex_;
    std::map<std::string, OperatorSession, std::less<>> sessions_;
    struct Failures {
        int count = 0;
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point nextAnswer;
    };
    std::map<std::string, Failures> failures_;
    std::chrono::steady_clock::time_point nextBrakedAnswer_{};
    Failures overall_;  // every address's wrong tokens together
};

}  // namespace studio
