// The stand-in studio server under greedy and slow clients: bodies refused by size and type
// before they are read, a huge body never held in memory, normal requests served while slow
// clients hold connections (which the server drops at the request deadline), a crowd of a
// thousand slow connections that starves no one, and a port that only one server may take.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "loopback_connect.h"
#include "studio_server_process.h"
#include "temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A TCP connection to the server on 127.0.0.1 from the loopback address `source`, so that a
// test can act as several clients.
class Connection {
public:
    Connection(int port, const char* source = "127.0.0.1") {
        fd_ = testsupport::connectFromLoopback(port, source);
        connected_ = fd_ >= 0;
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool connected() const { return connected_; }
    bool send(std::string_view bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    void finishSending() { ::shutdown(fd_, SHUT_WR); }

    // Everything the server sends until it closes, or until `timeout` passes; `closed` tells which.
    std::string receiveAll(std::chrono::milliseconds timeout, bool* closed = nullptr) {
        std::string reply;
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd entry{fd_, POLLIN, 0};
            if (left <= 0ms || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[4096];
            const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) {
                if (closed) *closed = true;
                return reply;
            }
            reply.append(buffer, static_cast<std::size_t>(got));
        }
        if (closed) *closed = false;
        return reply;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string formPost(std::string_view script, std::string_view contentType, std::string_view body,
                     std::string_view extraHeaders = "") {
    std::string text = "POST /orbel/mobile/db/" + std::string(script) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!contentType.empty()) text += "Content-Type: " + std::string(contentType) + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += std::string(extraHeaders) + "Connection: close\r\n\r\n" + std::string(body);
    return text;
}

constexpr std::string_view kSettingsForm = "tablename=basicsettings&packageName=com.orbel.weighinrun";
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

// The server's peak resident memory in KiB.
long peakMemoryKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

class StudioServerLimits : public ::testing::Test {
protected:
    testsupport::TempFolder folder_{"weighin-studio-limits"};
};

TEST_F(StudioServerLimits, BodiesAreJudgedBeforeTheyAreRead) {
    studio::StudioServerProcess server({.dataFolder = folder_.path() / "studio"});
    struct Case {
        const char* name;
        std::string request;
        bool closeAfterSending;
        std::string expectedStatus;
    };
    const std::string settingsHead = "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n";
    const Case cases[] = {
        {"the game's form", formPost("getgamesettings.php", kFormType, kSettingsForm), false, "200"},
        {"a form with a charset", formPost("getgamesettings.php", "Application/X-WWW-Form-Urlencoded; charset=UTF-8",
                                           kSettingsForm),
         false, "200"},
        {"a text/plain body", formPost("getgamesettings.php", "text/plain", kSettingsForm), false, "415"},
        {"a body without a type", formPost("getgamesettings.php", "", kSettingsForm), false, "415"},
        {"a declared gigabyte", settingsHead + "Content-Length: 1000000000\r\n\r\ntablename=", false, "413"},
        {"a gigabyte that waits for 100 Continue",
         settingsHead + "Content-Length: 1000000000\r\nExpect: 100-continue\r\n\r\n", false, "413"},
        {"a chunked body", settingsHead + "Transfer-Encoding: chunked\r\n\r\n5\r\ntable\r\n0\r\n\r\n", false, "411"},
        {"a body until the connection closes", settingsHead + "\r\n" + std::string(kSettingsForm), true, "411"},
        {"two lengths", settingsHead + "Content-Length: 5\r\nContent-Length: 500\r\n\r\nhello", false, "400"},
        {"a negative length", settingsHead + "Content-Length: -5\r\n\r\n", false, "400"},
        {"a 60 KB path", "GET /mobilegames/datagames/imgads/icons/" + std::string(60000, 'a') + ".jpg HTTP/1.1\r\n\r\n",
         false, "414"},
        {"a body on a picture request",
         "GET /mobilegames/datagames/imgads/icons/com.orbel.stackrush.jpg HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Length: 10\r\n\r\n0123456789",
         false, "413"},
    };
    for (const Case& c : cases) {
        Connection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send(c.request);
        if (c.closeAfterSending) connection.finishSending();
        bool closed = false;
        const std::string reply = connection.receiveAll(5s, &closed);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 " + c.expectedStatus)) << c.name << ":\n" << reply.substr(0, 300);
        EXPECT_TRUE(closed) << c.name << ": the connection is closed after the reply";
        if (c.expectedStatus != "200") {
            EXPECT_EQ(reply.find("weighinrun"), std::string::npos) << c.name << ": no row for a refused body";
        }
    }
}

TEST_F(StudioServerLimits, AHugeBodyIsRefusedWithoutBeingHeld) {
    studio::StudioServerProcess server({.dataFolder = folder_.path() / "studio"});
    const long before = peakMemoryKiB(server.pid());
    ASSERT_GT(before, 0);

    constexpr std::size_t total = 512u << 20;
    Connection connection(server.port());
    ASSERT_TRUE(connection.connected());
    connection.send("POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    std::to_string(total) + "\r\n\r\n");
    const std::string chunk(1u << 20, 'a');
    std::size_t sent = 0;
    while (sent < total && connection.send(chunk)) sent += chunk.size();
    connection.receiveAll(2s);

    const long after = peakMemoryKiB(server.pid());
    EXPECT_LT(after - before, 64 * 1024) << "peak memory grew from " << before << " KiB to " << after << " KiB after "
                                         << (sent >> 20) << " MiB were sent";
    EXPECT_LT(sent, total) << "the server stops reading a body it refused";
}

TEST_F(StudioServerLimits, NormalRequestsAreServedWhileSlowClientsHoldConnections) {
    // A byte every 2 seconds keeps a connection within the 3-second idle time-out, so only the
    // request deadline ends it.
    studio::StudioServerProcess server({.dataFolder = folder_.path() / "studio",
                                        .extraArguments = {"--request-timeout", "4", "--idle-timeout", "3",
                                                           "--max-connections-per-client", "16"}});
    constexpr int slowClients = 40;
    struct SlowOutcome {
        std::atomic<bool> refused{false};  // closed at once, before a byte of its request was read
        std::atomic<bool> dropped{false};
        std::atomic<long long> droppedAfterMs{-1};
    };
    std::vector<SlowOutcome> outcomes(slowClients);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // Each sends one byte of a request every 2 seconds, as long as the server lets it.
    for (int i = 0; i < slowClients; ++i) {
        threads.emplace_back([&, i] {
            Connection connection(server.port(), "127.0.0.2");
            if (!connection.connected()) return;
            const std::string request = "POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            const auto opened = Clock::now();
            for (std::size_t at = 0; at < request.size() && Clock::now() - start < 12s; ++at) {
                connection.send(request.substr(at, 1));
                bool closed = false;
                const std::string reply = connection.receiveAll(2s, &closed);
                // Refused: closed within the first wait, before any deadline could end it. No
                // wall-clock bound here: on a busy machine the close may take a while to be seen.
                if (at == 0 && closed && reply.empty() && Clock::now() - opened < 3s) outcomes[i].refused = true;
                if (closed || !reply.empty()) {
                    outcomes[i].dropped = true;
                    outcomes[i].droppedAfterMs =
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
                    return;
                }
            }
        });
    }
    std::this_thread::sleep_for(1s);

    // Meanwhile a normal client, from its own address, is answered at once, again and again.
    for (int round = 0; round < 3; ++round) {
        Connection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.send(formPost("getgamesettings.php", kFormType, kSettingsForm));
        const auto asked = Clock::now();
        const std::string reply = connection.receiveAll(3s);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 200")) << "round " << round << ": " << reply.substr(0, 200);
        EXPECT_NE(reply.find("com.orbel.weighinrun"), std::string::npos) << "round " << round;
        EXPECT_LT(Clock::now() - asked, 2s) << "round " << round;
    }
    // An idle connection is closed after the idle time-out.
    {
        Connection idle(server.port(), "127.0.0.3");
        ASSERT_TRUE(idle.connected());
        const auto opened = Clock::now();
        bool closed = false;
        idle.receiveAll(6s, &closed);
        EXPECT_TRUE(closed);
        EXPECT_GT(Clock::now() - opened, 1500ms);
    }
    for (auto& thread : threads) thread.join();
    // The server's own count of refusals, which no scheduling delay on the client side can blur.
    const std::string log = server.logText();
    int refusedByServer = 0;
    for (std::size_t at = log.find("127.0.0.2 refused: already 16 connections"); at != std::string::npos;
         at = log.find("127.0.0.2 refused: already 16 connections", at + 1))
        ++refusedByServer;

    int refused = 0, held = 0;
    for (const SlowOutcome& outcome : outcomes) {
        if (outcome.refused) {
            ++refused;
            continue;
        }
        ++held;
        EXPECT_TRUE(outcome.dropped) << "a slow client was never dropped";
        // Held from about 0 s, so dropped at the 4 s request deadline (not by the 3 s idle time-out,
        // which its bytes keep away), and well before the 12 s its bytes would have lasted.
        EXPECT_GT(outcome.droppedAfterMs.load(), 3000);
        EXPECT_LT(outcome.droppedAfterMs.load(), 11000);
    }
    EXPECT_EQ(refusedByServer, slowClients - 16) << "one client address holds at most 16 connections";
    EXPECT_EQ(held, 16);
    EXPECT_EQ(refused, refusedByServer);
}

// Slow connections that send a request line and then one header byte every half second, each
// from one of `addresses` loopback addresses (127.0.0.10 upwards). Closed when it goes away.
class SlowCrowd {
public:
    SlowCrowd(int port, int connections, int addresses) {
        for (int i = 0; i < connections; ++i) {
            const std::string source = "127.0.0." + std::to_string(10 + i % addresses);
            auto connection = std::make_unique<Connection>(port, source.c_str());
            if (connection->connected()) connection->send("POST /orbel/mobile/db/getgamesettings.php HTTP/1.1\r\nX-Slow: ");
            connections_.push_back(std::move(connection));
        }
        thread_ = std::thread([this] {
            for (int tick = 0; tick < 240 && !stop_; ++tick) {
                for (auto& connection : connections_) {
                    if (connection->connected()) connection->send("a");
                }
                for (int wait = 0; wait < 25 && !stop_; ++wait) std::this_thread::sleep_for(20ms);
            }
        });
    }
    ~SlowCrowd() {
        stop_ = true;
        thread_.join();
    }
    int connected() const {
        return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                              [](const auto& connection) { return connection->connected(); }));
    }

private:
    std::vector<std::unique_ptr<Connection>> connections_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(StudioServerLimits, AThousandSlowConnectionsStarveNoNormalClient) {
    // A thousand sockets here and on the server side need more than the usual 1,024 descriptors.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    ASSERT_GE(limit.rlim_cur, 2200u) << "the machine allows too few open files for this test";

    studio::StudioServerProcess server(
        {.dataFolder = folder_.path() / "studio", .extraArguments = {"--max-connections-per-client", "32"}});
    SlowCrowd crowd(server.port(), 1000, 50);
    ASSERT_EQ(crowd.connected(), 1000);
    std::this_thread::sleep_for(1s);

    // Each of the normal client's fetches is answered whole, on a new connection, while the crowd
    // holds every connection it opened.
    int answered = 0;
    for (int round = 0; round < 40; ++round) {
        Connection connection(server.port());
        ASSERT_TRUE(connection.connected()) << "round " << round;
        connection.send(formPost("getgamesettings.php", kFormType, kSettingsForm));
        bool closed = false;
        const std::string reply = connection.receiveAll(3s, &closed);
        if (closed && reply.starts_with("HTTP/1.1 200") && reply.find("com.orbel.weighinrun") != std::string::npos) {
            ++answered;
        } else {
            ADD_FAILURE() << "round " << round << ": " << reply.substr(0, 200);
        }
    }
    EXPECT_EQ(answered, 40);
}

TEST_F(StudioServerLimits, APortInUseStopsTheStartWithAClearMessage) {
    studio::StudioServerProcess first({.dataFolder = folder_.path() / "first"});
    try {
        studio::StudioServerProcess second({.dataFolder = folder_.path() / "second", .port = first.port()});
        ADD_FAILURE() << "a second server started on port " << first.port() << ":\n" << second.logText();
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("port " + std::to_string(first.port()) + " on 127.0.0.1 is in use"), std::string::npos)
            << message;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "second" / "studio.db"))
        << "the refused start left its data alone";
    // The first server still answers.
    Connection connection(first.port());
    ASSERT_TRUE(connection.connected());
    connection.send(formPost("getgamesettings.php", kFormType, kSettingsForm));
    EXPECT_TRUE(connection.receiveAll(3s).starts_with("HTTP/1.1 200"));
}

}  // namespace
