// The libcurl HTTP client against a real studio-server and loopback listeners: form posts,
// downloads with progress, error statuses, transport failures, limits and TLS verification.
#include "backends/net/curl_http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "loopback.h"
#include "self_signed_tls.h"
#include "studio_server_process.h"
#include "temp_folder.h"

namespace {

using backends::CurlHttpClient;
using testsupport::waitUntilDone;

// Starts requests on a CurlHttpClient, drives them by polling and checks what the returned
// HttpRequest handles report. Nothing moves between polls, so a test either calls waitUntilDone or
// runs its own loop of waitForActivity and poll. The fixture's tests share one server process for
// the whole suite but make their own clients. Cases that server does not cover, such as a silent
// peer, a reply of unknown length or TLS, bring up a listener inside the test.
constexpr const char* kPicture = "/mobilegames/datagames/imgads/bigadlandscape/com.orbel.stackrush.jpg";

class CurlHttpClientTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The folder comes first because the server's
    // data folder lies inside it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testsupport::TempFolder>("weighin-net");
        server_ = std::make_unique<studio::StudioServerProcess>(
            studio::StudioServerProcess::Options{.dataFolder = folder_->path() / "studio"});
    }
    // The reverse of the set-up order: the server process goes before the folder it works in is
    // removed.
    static void TearDownTestSuite() {
        server_.reset();
        folder_.reset();
    }
    static std::string url(const std::string& path) { return server_->baseUrl() + path; }

    static inline std::unique_ptr<testsupport::TempFolder> folder_;
    static inline std::unique_ptr<studio::StudioServerProcess> server_;
};

TEST_F(CurlHttpClientTest, FormPostGetsTheSettingsRow) {
    CurlHttpClient client;
    const auto request = client.postForm(url("/orbel/mobile/db/getgamesettings.php"),
                                         {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}});
    EXPECT_FALSE(request.isDone()) << "nothing happens before poll()";
    // A request counts as pending from the moment it is made, before any poll, and drops out once
    // it is done.
    EXPECT_EQ(client.pendingCount(), 1u);
    ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_TRUE(request.succeeded()) << request.error();
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.method(), "POST");
    const auto rows = nlohmann::json::parse(request.text());
    ASSERT_TRUE(rows.is_array());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["packageName"], "com.orbel.weighinrun");
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(CurlHttpClientTest, FormValuesAreEncoded) {
    // Spaces become %20 and not a plus sign. An ampersand or equals sign inside a value is escaped
    // so that it cannot split the form into other fields, and é is sent as its two UTF-8 bytes.
    EXPECT_EQ(CurlHttpClient::encodeForm({{"tablename", "basicsettings"}, {"package Name", "a b&c=d/é"}}),
              "tablename=basicsettings&package%20Name=a%20b%26c%3Dd%2F%C3%A9");
    CurlHttpClient client;
    const auto request = client.postForm(url("/orbel/mobile/db/getgamesettings.php"),
                                         {{"tablename", "basicsettings"}, {"packageName", "a b&c=d"}});
    ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_EQ(request.text(), "Not Found");
    // The log shows the value as the server decoded it, which proves the round trip. It is waited
    // for because another process writes it.
    EXPECT_TRUE(server_->waitForLog("packageName=\"a b&c=d\"")) << server_->logText();
}

TEST_F(CurlHttpClientTest, DownloadGivesTheBytesAndFullProgress) {
    std::ifstream file(server_->dataFolder() / "imgads/bigadlandscape/com.orbel.stackrush.jpg", std::ios::binary);
    const std::string onDisk{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // A file that could not be opened reads as empty, and this stops the test before an empty
    // string is taken as the expected picture.
    ASSERT_GT(onDisk.size(), 1000u);

    CurlHttpClient client;
    const auto request = client.get(url(kPicture));
    EXPECT_EQ(request.progress(), 0.0f);
    float lastProgress = 0.0f;
    bool progressWentBack = false;
    // The test polls by itself because progress has to be sampled after every poll to see that it
    // does not fall. 3000 rounds of at most 10 ms of waiting bound the loop at roughly 30 seconds,
    // and the assertion after it catches a request that never finished.
    for (int i = 0; i < 3000 && !request.isDone(); ++i) {
        client.waitForActivity(std::chrono::milliseconds(10));
        client.poll();
        progressWentBack |= request.progress() < lastProgress;
        lastProgress = request.progress();
    }
    ASSERT_TRUE(request.succeeded()) << request.error();
    EXPECT_FALSE(progressWentBack);
    EXPECT_EQ(request.progress(), 1.0f);
    // The sizes must match before the contents are compared, since this form of std::equal reads
    // as many bytes from the file's string as the reply holds.
    ASSERT_EQ(request.bytes().size(), onDisk.size());
    EXPECT_TRUE(std::equal(request.bytes().begin(), request.bytes().end(),
                           reinterpret_cast<const std::uint8_t*>(onDisk.data())));
}

TEST_F(CurlHttpClientTest, ErrorStatusFailsWithTheStatusLineAndKeepsTheBody) {
    CurlHttpClient client;
    const auto request = client.get(url("/mobilegames/datagames/imgads/icons/com.orbel.unknown.jpg"));
    ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_FALSE(request.succeeded());
    // An HTTP error is a finished exchange: the request fails, yet status and body stay readable.
    // Transport failures below differ in reporting status 0 and no text.
    EXPECT_EQ(request.status(), 404);
    EXPECT_EQ(request.error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(request.text(), "Not Found");
}

TEST_F(CurlHttpClientTest, TransportFailuresCarryCurlsErrorText) {
    testsupport::LoopbackSocket silent(true);
    CurlHttpClient::Settings quick;
    // Short limits keep the case of the silent listener brief; it ends by running into the 300 ms.
    quick.limits.totalTimeout = std::chrono::milliseconds(300);
    quick.limits.connectTimeout = std::chrono::milliseconds(300);
    CurlHttpClient client(quick);

    struct Case {
        std::string url;
        std::string errorStart;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/", "Couldn't connect to server"},
        {"http://127.0.0.1:" + std::to_string(silent.port()) + "/", "Timeout was reached"},
        {"file:///etc/hostname", "Unsupported protocol"},
        {"not a url at all", "URL using bad/illegal format"},
    };
    std::vector<engine::HttpRequest> requests;
    // All four are started before any is waited for, so they run side by side. Even an unusable
    // address gives back a handle, and its failure is reported there.
    for (const auto& c : cases) requests.push_back(client.get(c.url));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        ASSERT_TRUE(waitUntilDone(client, requests[i])) << cases[i].url;
        EXPECT_FALSE(requests[i].succeeded()) << cases[i].url;
        EXPECT_EQ(requests[i].status(), 0) << cases[i].url;
        // Only the start is compared, which leaves room for details after curl's general message.
        EXPECT_TRUE(requests[i].error().starts_with(cases[i].errorStart))
            << cases[i].url << " failed with: " << requests[i].error();
        EXPECT_EQ(requests[i].text(), "");
    }
}

TEST_F(CurlHttpClientTest, ReplyLargerThanTheCapFails) {
    CurlHttpClient::Settings capped;
    capped.limits.maxReplyBytes = 1000;
    CurlHttpClient client(capped);
    const auto request = client.get(url(kPicture));
    ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_FALSE(request.succeeded());
    EXPECT_EQ(request.error(), "reply larger than 1000 bytes");
    // Nothing of the oversized reply is handed out, not even the part below the cap.
    EXPECT_TRUE(request.bytes().empty());
}

TEST_F(CurlHttpClientTest, EachRequestMayHaveASmallerCap) {
    CurlHttpClient client;
    // The same picture is fetched with and without a cap on one client at the same time, which
    // shows that the limit belongs to the single request.
    const auto capped = client.get(url(kPicture), {.maxReplyBytes = 1000});
    const auto uncapped = client.get(url(kPicture));
    const auto row = client.postForm(url("/orbel/mobile/db/getgamesettings.php"),
                                     {{"tablename", "basicsettings"}, {"packageName", "com.orbel.weighinrun"}},
                                     {.maxReplyBytes = 1000});
    // The list copies the handles, and copies share one state, so waiting on a copy also completes
    // the originals read below.
    for (const auto& request : {capped, uncapped, row}) ASSERT_TRUE(waitUntilDone(client, request));
    EXPECT_EQ(capped.error(), "reply larger than 1000 bytes");
    EXPECT_TRUE(capped.bytes().empty());
    EXPECT_TRUE(uncapped.succeeded()) << uncapped.error();
    EXPECT_GT(uncapped.bytes().size(), 1000u);
    EXPECT_TRUE(row.succeeded()) << "a settings row fits in 1000 bytes: " << row.error();

    CurlHttpClient::Settings small;
    small.limits.maxReplyBytes = 1000;
    CurlHttpClient smallClient(small);
    // The request asks for 1048576 bytes and the client allows 1000; the smaller of the two
    // applies.
    const auto wider = smallClient.get(url(kPicture), {.maxReplyBytes = 1 << 20});
    ASSERT_TRUE(waitUntilDone(smallClient, wider));
    EXPECT_EQ(wider.error(), "reply larger than 1000 bytes") << "a request cannot widen the client's limit";
}

TEST(CurlHttpClientCaps, AReplyWithoutALengthStopsAtTheCap) {
    httplib::Server server;
    // One request per connection, so no kept-alive connection holds up the shutdown.
    server.set_keep_alive_max_count(1);  // no idle connection for stop() to wait out
    server.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
        // A chunked reply announces no total size, so the client can find out that it is too large
        // only by counting what arrives. The whole reply is 64 × 4096 = 262144 bytes, four times
        // the cap of 65536.
        response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
            const std::string chunk(4096, 'x');
            // Checking is_writable ends the loop early when the capped client has closed its
            // connection.
            for (int i = 0; i < 64 && sink.is_writable(); ++i) sink.write(chunk.data(), chunk.size());
            sink.done();
            return true;
        });
    });
    // Binding before the thread starts makes the port known here and lets connections queue until
    // the server begins to accept.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&server] { server.listen_after_bind(); });
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/stream";

    CurlHttpClient client;
    const auto capped = client.get(address, {.maxReplyBytes = 64 * 1024});
    const auto whole = client.get(address);
    ASSERT_TRUE(waitUntilDone(client, capped));
    ASSERT_TRUE(waitUntilDone(client, whole));
    // The listening call returns only after stop, so joining first would wait forever.
    server.stop();
    thread.join();
    EXPECT_EQ(capped.error(), "reply larger than 65536 bytes");
    EXPECT_TRUE(capped.text().empty());
    EXPECT_TRUE(whole.succeeded()) << whole.error();
    EXPECT_EQ(whole.text().size(), 64u * 4096u);
}

TEST_F(CurlHttpClientTest, ManyRequestsInFlightAllComplete) {
    CurlHttpClient client;
    std::vector<engine::HttpRequest> requests;
    for (int i = 0; i < 24; ++i) {
        requests.push_back(
            i % 2 == 0 ? client.get(url(kPicture))
                       : client.postForm(url("/orbel/mobile/db/getmoregames.php"), {{"tablename", "gamesdata"}}));
    }
    // Waits for the client as a whole instead of one handle after another. If the rounds run out,
    // the unfinished requests fail the check below.
    for (int i = 0; i < 3000 && client.pendingCount() > 0; ++i) {
        client.waitForActivity(std::chrono::milliseconds(10));
        client.poll();
    }
    for (const auto& request : requests) EXPECT_TRUE(request.succeeded()) << request.error();
}

TEST(CurlHttpClientLifetime, RequestsStillRunningFailWhenTheClientGoes) {
    testsupport::LoopbackSocket silent(true);
    // Declared outside the inner block so that the handle outlives the client it came from.
    engine::HttpRequest request;
    {
        CurlHttpClient client;
        request = client.get("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
        // One poll sets the transfer going, so the client is destroyed with a request under way
        // and not merely queued.
        client.poll();
        EXPECT_FALSE(request.isDone());
    }
    // The client's destructor finishes the handle with an error; otherwise a caller waiting on it
    // would never see it done.
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(request.error(), "the HTTP client was shut down");
}

// An HTTPS server on a loopback port with a certificate of our own making.
class TlsServer {
public:
    // The port is stored before the thread starts, so url() is valid as soon as the constructor
    // returns. The thread uses this object's server, which therefore has to stay in place until
    // the destructor has joined it.
    explicit TlsServer(const testsupport::TlsFiles& files) : server_(files.certificate.c_str(), files.key.c_str()) {
        server_.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello over tls", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~TlsServer() {
        // Stopping makes the listening call return, which the join then waits for.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/hello"; }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(CurlHttpClientTls, CertificatesAndHostNamesAreVerified) {
    testsupport::TempFolder folder("weighin-tls");
    // The last argument is the name the certificate is issued for. This one matches the address
    // the tests connect to, and the next one names a different host.
    const auto forThisHost = testsupport::writeSelfSignedCertificate(folder.path(), "loopback", "IP:127.0.0.1");
    const auto forAnotherHost = testsupport::writeSelfSignedCertificate(folder.path(), "other", "DNS:elsewhere.test");

    // An empty bundle path leaves the decision to the system's own certificates. The client is
    // gone when this returns, but the finished handle keeps its result.
    auto fetch = [](const std::string& caBundle, const std::string& address) {
        CurlHttpClient::Settings settings;
        settings.caBundlePath = caBundle;
        CurlHttpClient client(settings);
        auto request = client.get(address);
        waitUntilDone(client, request);
        return request;
    };

    {
        TlsServer server(forThisHost);
        const auto untrusted = fetch("", server.url());
        EXPECT_FALSE(untrusted.succeeded()) << "a certificate the system does not trust is refused";
        EXPECT_NE(untrusted.error().find("certificate"), std::string::npos) << untrusted.error();

        const auto trusted = fetch(forThisHost.certificate.string(), server.url());
        EXPECT_TRUE(trusted.succeeded()) << trusted.error();
        EXPECT_EQ(trusted.text(), "hello over tls");
    }
    {
        TlsServer server(forAnotherHost);
        // The certificate is passed as its own authority, so trust is settled and the host name is
        // the one thing left to refuse. The error has to name the address that was asked for.
        const auto wrongHost = fetch(forAnotherHost.certificate.string(), server.url());
        EXPECT_FALSE(wrongHost.succeeded()) << "a trusted certificate for another host is refused";
        EXPECT_NE(wrongHost.error().find("127.0.0.1"), std::string::npos) << wrongHost.error();
    }
}

}  // namespace

namespace {

TEST(CurlHttpClientSettings, LimitsComeFromTheSettings) {
    engine::Settings settings(CurlHttpClient::defaultSettings());
    settings.addDefaults({{"app.productName", "Weigh-In Run"}, {"app.version", "1.0.0"}});
    settings.set("http.totalTimeoutMs", 2500);
    settings.set("http.maxReplyBytes", 4096);
    const auto client = CurlHttpClient::fromSettings(settings);
    EXPECT_EQ(client.limits.totalTimeout, std::chrono::milliseconds(2500));
    // A limit that was not set keeps the value of a default-constructed Settings.
    EXPECT_EQ(client.limits.connectTimeout, CurlHttpClient::Settings{}.limits.connectTimeout);
    EXPECT_EQ(client.limits.maxReplyBytes, 4096u);
    // The space in "Weigh-In Run" is dropped because a product name in a user agent header cannot
    // contain one.
    EXPECT_EQ(client.userAgent, "Weigh-InRun/1.0.0");

    settings.set("http.connectTimeoutMs", 0);
    // Zero is refused with an exception instead of being passed on, since libcurl would read it as
    // a request for its own default connect timeout.
    EXPECT_THROW(CurlHttpClient::fromSettings(settings), engine::SettingsError);
}

}  // namespace
