/*
 * Drives the HTTP server over real loopback sockets. A fixture binds a server on a free port
 * around a fresh core and bridge, runs listen on its own thread, polls /api/version until it
 * answers, and stops and joins the server on teardown. Tests cover token, host and origin checks,
 * malformed JSON, embedded assets with brotli and cache headers, key-value routes and the token
 * cookie. Others stall, trickle or oversize requests on raw sockets, reading /proc/net/tcp to
 * confirm the server has accepted and read them, then check that ordinary requests are still
 * answered; the worker pool is also tested on its own.
 */
#include "shell/http_server.h"

#include "shell/http_connection.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using core::json;

namespace {

// A server on a free port around a fresh core, serving the embedded assets when kAssets.
template <bool kAssets>
struct ServerOn : ::testing::Test {
    // Port 0 is passed, and the port actually bound comes back from bind(); the token here is the
    // one auth() sends.
    virtual shell::ServeOptions options() const { return {0, "secret-token"}; }
    void SetUp() override {
        server = std::make_unique<shell::HttpServer>(bridge, options());
        port = server->bind();
        // listen blocks, so it runs on its own thread until stop.
        thread = std::thread([this] { server->listen(); });
        // Waits up to about a second (200 × 5 ms) for the server to answer. The probe sends no
        // token, so any answer at all counts.
        for (int i = 0; i < 200; ++i) {
            httplib::Client probe("127.0.0.1", port);
            if (probe.Get("/api/version")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void TearDown() override {
        // stop comes before join, because the thread stays in listen until the server is stopped.
        server->stop();
        if (thread.joinable()) thread.join();
    }
    httplib::Headers auth() const { return {{"X-Lexiwell-Token", "secret-token"}}; }

    testing_support::CoreFixture f;
    // Declared after f because members are built in order and the bridge reads f's core and
    // key-value store; the server is then built in SetUp around this bridge.
    shell::Bridge bridge{*f.core, f.kv, kAssets ? &shell::embedded_assets() : nullptr};
    std::unique_ptr<shell::HttpServer> server;
    std::thread thread;
    int port = 0;
};

using ServerFixture = ServerOn<false>;
using AssetServer = ServerOn<true>;

// A server whose requests must arrive within 800 ms.
struct QuickBoundServer : ServerOn<false> {
    // The same server with an 800 ms third option, which the arrival test treats as the time a
    // request has to arrive in full.
    shell::ServeOptions options() const override { return {0, "secret-token", std::chrono::milliseconds(800)}; }
};

// A plain connection to the server, for clients that behave as no library would.
int connect_raw(int port) {
    // Returns a blocking TCP socket connected to the loopback port, or -1, closing the socket if
    // connect fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The kernel's view of the server's TCP sockets on `port` (from /proc/net/tcp): how many
// connections wait in the listen queue, and for each client port connected to the server, how
// many bytes the server has not read yet.
struct ServerSockets {
    long waiting = -1;  // -1: no listening socket seen
    // Keyed by client port; the value is the receive-queue byte count of the server side of that
    // connection.
    std::map<int, long> unread;
};

// Parses each line of /proc/net/tcp: addresses are hex IP:port, the state is a two-digit hex code,
// and the fifth field is tx_queue:rx_queue in hex. Only IPv4 sockets appear in this file.
ServerSockets server_sockets(int port) {
    ServerSockets out;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const auto port_of = [](const std::string& address) {
            // The port is the hex after the colon, e.g. 0100007F:1F90 gives 0x1F90 = 8080.
            return static_cast<int>(std::stol(address.substr(address.find(':') + 1), nullptr, 16));
        };
        // Skips lines that do not parse and sockets whose local port is not the server's, so only
        // the listener and the server side of each connection are kept.
        if (local.empty() || queues.find(':') == std::string::npos || port_of(local) != port) continue;
        const long rx = std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        if (state == "0A")  // listening: rx is the queue of connections not yet accepted
            out.waiting = rx;
        else if (state == "01")
            out.unread[port_of(remote)] = rx;
    }
    return out;
}

// Waits until the server has accepted every one of the connections `fds` and read all they sent,
// so that they hold its workers; false if that has not happened within five seconds.
bool taken_in(int port, const std::vector<int>& fds) {
    // The local port of each client socket is the remote port of its server-side socket in
    // /proc/net/tcp.
    std::vector<int> client_ports;
    for (int fd : fds) {
        sockaddr_in addr{};
        socklen_t size = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0) return false;
        client_ports.push_back(ntohs(addr.sin_port));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        const ServerSockets now = server_sockets(port);
        const bool all_read = std::all_of(client_ports.begin(), client_ports.end(), [&](int p) {
            const auto it = now.unread.find(p);
            return it != now.unread.end() && it->second == 0;
        });
        // No connections waiting to be accepted and zero unread bytes on each client's server
        // socket means every request has been taken in. A client port not yet listed counts as
        // unread.
        if (now.waiting == 0 && all_read) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Counts occurrences, overlapping ones included, because each search resumes one past the last
// match.
size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(ServerFixture, invoke_answers_results_and_errors) {
    httplib::Client c("127.0.0.1", port);
    // A normal call gets a 200 with the default settings and no Access-Control-Allow-Origin
    // header.
    auto ok = c.Post("/api/invoke", auth(), R"({"key":"getSettings","args":[]})", "application/json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    json body = json::parse(ok->body);
    EXPECT_EQ(body["ok"], true);
    EXPECT_EQ(body["result"]["daily_new_words"], 20);
    EXPECT_FALSE(ok->has_header("Access-Control-Allow-Origin"));

    // Handler errors are still 200, with the message in the body's error field.
    auto err = c.Post("/api/invoke", auth(), R"({"key":"login"})", "application/json");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->status, 200);
    EXPECT_EQ(json::parse(err->body)["error"], "no local handler for login");
}

TEST_F(ServerFixture, refuses_bad_requests) {
    struct Case {
        const char* name;
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // Token failures and a foreign Host give 403. Bodies that are not JSON, have no key, have
    // non-list args, nest too deeply or hold too many values give 400. A token in the
    // lexiwell_token cookie is accepted in place of the header.
    const Case cases[] = {
        {"no token", {}, R"({"key":"getSettings"})", 403},
        {"wrong token", {{"X-Lexiwell-Token", "guess"}}, R"({"key":"getSettings"})", 403},
        {"foreign host",
         {{"X-Lexiwell-Token", "secret-token"}, {"Host", "evil.example:80"}},
         R"({"key":"getSettings"})",
         403},
        {"not json", {{"X-Lexiwell-Token", "secret-token"}}, "{not json", 400},
        {"no key", {{"X-Lexiwell-Token", "secret-token"}}, R"({"args":[]})", 400},
        {"args not a list", {{"X-Lexiwell-Token", "secret-token"}}, R"({"key":"getSettings","args":5})", 400},
        {"cookie token", {{"Cookie", "a=b; lexiwell_token=secret-token"}}, R"({"key":"getSettings"})", 200},
        {"deep nesting",
         {{"X-Lexiwell-Token", "secret-token"}},
         std::string(50000, '[') + std::string(50000, ']'),
         400},
        {"too many values for its size",
         {{"X-Lexiwell-Token", "secret-token"}},
         [] {
             // About 600 KB of body holding over 300000 numbers in one nested list.
             std::string body = R"({"key":"getSettings","args":[[0)";
             for (int i = 0; i < 300000; ++i) body += ",1";
             return body + "]]}";
         }(),
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/invoke", c.headers, c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        if (c.status == 400) {
            // Each 400 must carry a non-empty error text in a JSON body.
            EXPECT_FALSE(json::parse(res->body)["error"].get<std::string>().empty());
        }
    }
}

TEST_F(ServerFixture, refuses_requests_from_other_origins_and_doubled_hosts) {
    const std::string own_port = std::to_string(port);
    struct Case {
        std::string name;
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {"other site", {{"Origin", "https://evil.example"}}, 403},
        {"other port of 127.0.0.1", {{"Origin", "http://127.0.0.1:1"}}, 403},
        {"other port of localhost", {{"Origin", "http://localhost:9"}}, 403},
        {"opaque origin", {{"Origin", "null"}}, 403},
        {"cross-site fetch", {{"Sec-Fetch-Site", "cross-site"}}, 403},
        {"same-site fetch", {{"Sec-Fetch-Site", "same-site"}}, 403},
        {"two Host headers", {{"Host", "127.0.0.1:" + own_port}, {"Host", "127.0.0.1:" + own_port}}, 403},
        {"own origin", {{"Origin", "http://127.0.0.1:" + own_port}, {"Sec-Fetch-Site", "same-origin"}}, 200},
        {"own origin by name", {{"Origin", "http://localhost:" + own_port}}, 200},
        {"no origin (not a browser)", {}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers = c.headers;
        // The cookie supplies the token, so only the origin and host headers decide each case.
        headers.emplace("Cookie", "lexiwell_token=secret-token");
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/invoke", headers, R"({"key":"getSettings"})", "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
}

TEST_F(AssetServer, served_as_stored_with_cache_headers) {
    const auto& table = shell::embedded_assets();
    httplib::Client c("127.0.0.1", port);
    // Keeps compressed bodies as received, so the stored brotli bytes can be compared directly.
    c.set_decompress(false);

    std::string hashed;
    // Takes the last asset key that has a content hash; at least one must exist.
    for (const auto& r : table.records())
        if (shell::has_content_hash(r.key)) hashed = r.key;
    ASSERT_FALSE(hashed.empty());
    struct Case {
        std::string path;
        bool brotli;
        const char* cache;
    };
    // / resolves to the same record as /index.html. HTML must be revalidated each time, while
    // hashed assets may be cached for 31536000 s, one year.
    const Case cases[] = {
        {"/", true, "no-cache"},
        {"/index.html", false, "no-cache"},
        {hashed, true, "public, max-age=31536000, immutable"},
        {hashed, false, "public, max-age=31536000, immutable"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path + (k.brotli ? " br" : ""));
        httplib::Headers headers;
        if (k.brotli) headers.emplace("Accept-Encoding", "gzip, deflate, br");
        auto res = c.Get(k.path, headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Cache-Control"), k.cache);
        const auto* record = table.resolve_record(k.path);
        ASSERT_NE(record, nullptr);
        // A client that accepts br gets the stored compressed bytes as they are; any other client
        // gets the decoded content from the table.
        if (k.brotli) {
            EXPECT_EQ(res->get_header_value("Content-Encoding"), "br");
            EXPECT_EQ(res->body, table.compressed(*record));
        } else {
            EXPECT_EQ(res->get_header_value("Content-Encoding"), "");
            EXPECT_EQ(res->body, *table.read(record->key));
        }
    }
}

TEST_F(AssetServer, every_answer_leaves_a_kept_alive_connection_usable) {
    // A browser sends the page's next request on the connection that carried the last answer;
    // an answer that never ends (an empty body sent as one of unknown length) leaves it hanging.
    httplib::Client c("127.0.0.1", port);
    // One keep-alive connection is used for all cases, with a 2 s read timeout, so an answer that
    // never ends shows up as an error instead of a hang.
    c.set_keep_alive(true);
    c.set_read_timeout(std::chrono::seconds(2));

    const httplib::Headers token = auth();
    httplib::Headers br = token;
    br.emplace("Accept-Encoding", "gzip, deflate, br");
    struct Case {
        const char* name;
        std::function<httplib::Result()> send;
        int status;
    };
    // Runs in order on that one connection: 204s with no body, text and JSON answers, a refusal
    // without a token, and a page both compressed and decoded. The last request shows the
    // connection still works after all of them.
    const Case cases[] = {
        {"empty 204 of a put", [&] { return c.Put("/api/kv/theme", token, "dark", "text/plain"); }, 204},
        {"text after it", [&] { return c.Get("/api/kv/theme", token); }, 200},
        {"empty 204 of a delete", [&] { return c.Delete("/api/kv/theme", token); }, 204},
        {"empty 204 to a client that takes br", [&] { return c.Put("/api/kv/theme", br, "", "text/plain"); }, 204},
        {"JSON answer", [&] { return c.Post("/api/invoke", token, R"({"key":"getSettings"})", "application/json"); },
         200},
        {"refusal", [&] { return c.Get("/api/kv/theme"); }, 403},
        {"page as stored", [&] { return c.Get("/settings", br); }, 200},
        {"page decoded", [&] { return c.Get("/settings"); }, 200},
        {"last request", [&] { return c.Get("/api/version", token); }, 200},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto res = k.send();
        // A missing answer is recorded and the loop goes on, so each later case shows whether the
        // connection recovered.
        if (!res) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(res.error());
            continue;
        }
        EXPECT_EQ(res->status, k.status);
    }
}

// The cases expect an eight-character suffix of letters, digits, '_' or '-' under /assets/ to
// count as a hash, with or without a digit. Names outside /assets/ and shorter or word-like
// suffixes do not count.
TEST(ServerAssets, content_hash_names) {
    const std::pair<const char*, bool> cases[] = {
        {"/assets/index-DDjej9F6.js", true},
        {"/assets/index-DylmJxgE.js", true},  // no digit
        {"/assets/index-Cx_-9a1b.js", true},
        {"/assets/index-r07D50ID.css", true},
        {"/index.html", false},
        {"/sw.js", false},
        {"/icon-192.png", false},
        {"/assets/my-component.js", false},
        {"/assets/index-abc.js", false},
    };
    for (const auto& [key, hashed] : cases) EXPECT_EQ(shell::has_content_hash(key), hashed) << key;
}

TEST_F(ServerFixture, slow_clients_leave_the_page_served) {
    // Connections that send part of their headers, or their headers and part of a body, and
    // then go silent, as a stalled or hostile client does.
    const std::string own_host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // One text stops inside a header name; the other sends full headers but only part of a
    // 1000-byte body.
    const std::string partial[] = {
        "POST /api/invoke HTTP/1.1\r\n" + own_host + "X-Lexiwell-Tok",
        "POST /api/invoke HTTP/1.1\r\n" + own_host +
            "X-Lexiwell-Token: secret-token\r\nContent-Length: 1000\r\n\r\n{\"key\":",
    };
    std::vector<int> stalled;
    // 32 stalled connections, alternating the two kinds.
    for (int i = 0; i < 32; ++i) {
        const int fd = connect_raw(port);
        ASSERT_GE(fd, 0);
        const std::string& text = partial[i % 2];
        ASSERT_EQ(::send(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
        stalled.push_back(fd);
    }
    // The stalled connections only hold workers once the server has read what they sent, so the
    // requests below run under that load.
    ASSERT_TRUE(taken_in(port, stalled)) << "the stalled connections were not all accepted and read";
    httplib::Client c("127.0.0.1", port);
    // One-second timeouts make a request that no worker takes fail instead of hanging the test.
    c.set_read_timeout(std::chrono::seconds(1));
    c.set_connection_timeout(std::chrono::seconds(1));
    for (int i = 0; i < 8; ++i) {
        auto res = c.Post("/api/invoke", auth(), R"({"key":"getSettings"})", "application/json");
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }
    for (int fd : stalled) ::close(fd);
}

TEST_F(QuickBoundServer, a_request_must_arrive_within_the_bound) {
    // Each case sends its pieces with a pause after each one; the bound counts from a request's
    // first byte to its last, whatever its pace, and not the idle time between requests.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    const std::string body = R"({"key":"getSettings","args":[]})";
    const std::string head =
        "POST /api/invoke HTTP/1.1\r\n" + host +
        "X-Lexiwell-Token: secret-token\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    // A complete GET for the kept-alive case; it leaves the connection open for the next request.
    const std::string get = "GET /api/version HTTP/1.1\r\n" + host + "X-Lexiwell-Token: secret-token\r\n\r\n";
    // Splits text into one-byte pieces, so each byte is sent after its own pause.
    const auto bytes = [](const std::string& text) {
        std::vector<std::string> out;
        for (char ch : text) out.emplace_back(1, ch);
        return out;
    };
    // Concatenates two piece lists.
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        int pause_ms;
        bool cut;        // closed before every piece was sent
        size_t answers;  // "200 OK" answers received
    };
    // At 100 ms a byte, the 800 ms bound runs out about eight pieces in, well under half of either
    // byte-wise request, so both are cut. The third sends four pieces over about 400 ms and is
    // answered. The fourth sends two whole requests 1100 ms apart on one connection, and both are
    // answered.
    const Case cases[] = {
        {"headers a byte at a time", bytes(head + body), 100, true, 0},
        {"body a byte at a time", with({head}, bytes(body)), 100, true, 0},
        {"slow body within the bound", {head, body.substr(0, 10), body.substr(10, 10), body.substr(20)}, 100, false, 1},
        {"kept alive and idle past the bound between requests",
         {get, "GET /api/version HTTP/1.1\r\n" + host + "X-Lexiwell-Token: secret-token\r\nConnection: close\r\n\r\n"},
         1100,
         false,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connect_raw(port);
        ASSERT_GE(fd, 0);
        std::string received;
        bool closed = false;
        size_t sent = 0;
        char buf[4096];
        for (const auto& piece : c.pieces) {
            // A short or failed send means the server has closed; MSG_NOSIGNAL makes a broken pipe
            // an error return instead of a signal.
            if (::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(piece.size())) {
                closed = true;
                break;
            }
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
            // A non-blocking read after each pause collects any answer and notices a close (0) or
            // a reset without waiting.
            const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) received.append(buf, static_cast<size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                closed = true;
                break;
            }
        }
        // Then waits up to 3 s per read for the rest of the answer, until the server closes.
        timeval tv{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        for (ssize_t n; !closed && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            received.append(buf, static_cast<size_t>(n));
        ::close(fd);

        EXPECT_EQ(closed, c.cut) << sent << " of " << c.pieces.size() << " pieces sent";
        EXPECT_EQ(count_of(received, "HTTP/1.1 200 OK"), c.answers) << received;
        if (c.cut) {
            // Being cut before half the pieces shows that the bound, not the end of the request,
            // closed the connection.
            EXPECT_LT(sent, c.pieces.size() / 2) << "cut well before the request would have arrived";
            EXPECT_TRUE(received.empty() || received.rfind("HTTP/1.1 408", 0) == 0) << received;
        }
    }
}

TEST_F(ServerFixture, a_head_larger_than_any_honest_one_is_refused) {
    // Many header lines, each within the per-line limit, sent at full speed: the parser would
    // keep them all in memory.
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // Pads with 1000-byte header lines until the head passes 200 KB, each line far below a
    // per-line limit.
    std::string head = "GET /api/version HTTP/1.1\r\n" + host + "X-Lexiwell-Token: secret-token\r\n";
    while (head.size() < 200 * 1024) head += "X-Pad: " + std::string(1000, 'a') + "\r\n";
    head += "\r\n";
    const int fd = connect_raw(port);
    ASSERT_GE(fd, 0);
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    timeval tv{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string received;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) received.append(buf, static_cast<size_t>(n));
    const int err = errno;
    ::close(fd);
    // The server must close the connection (EOF) or reset it; a reset can arrive when it closes
    // with request bytes still unread.
    EXPECT_TRUE(n == 0 || err == ECONNRESET) << "the connection is closed";
    // If anything comes back, it must be a 431.
    EXPECT_TRUE(received.empty() || received.rfind("HTTP/1.1 431", 0) == 0) << received.substr(0, 100);

    // An ordinary request is answered as before.
    httplib::Client c("127.0.0.1", port);
    // The server still answers an ordinary request after the refusal.
    auto res = c.Get("/api/version", auth());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST_F(ServerFixture, trickling_clients_leave_the_page_served_and_stop_promptly) {
    // More connections than a fixed pool of workers would have, each sending a byte of an endless
    // header every 100 ms: never silent long enough for the read timeout, and far from the
    // arrival bound while the page makes its requests.
    const std::string head = "GET /api/version HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Pad: ";
    std::vector<int> trickling;
    // 100 connections, each left inside an unfinished X-Pad header.
    for (int i = 0; i < 100; ++i) {
        const int fd = connect_raw(port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
        trickling.push_back(fd);
    }
    ASSERT_TRUE(taken_in(port, trickling)) << "the trickling connections were not all accepted and read";
    std::atomic<bool> trickle{true};
    std::thread trickler([&] {
        while (trickle) {
            // MSG_DONTWAIT keeps a full send buffer from blocking the trickler, and send errors
            // are ignored.
            for (int fd : trickling) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Twenty requests, each with 2 s timeouts, must all be answered while the trickle goes on.
    for (int i = 0; i < 20; ++i) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(std::chrono::seconds(2));
        c.set_connection_timeout(std::chrono::seconds(2));
        auto res = c.Post("/api/invoke", auth(), R"({"key":"getSettings"})", "application/json");
        ASSERT_TRUE(res) << "request " << i << ": " << httplib::to_string(res.error());
        EXPECT_EQ(res->status, 200);
    }

    // Stopping does not wait for the trickling requests to run out their bound.
    const auto start = std::chrono::steady_clock::now();
    server->stop();
    thread.join();
    // Stopping and joining must take under five seconds, even though 100 requests are still
    // arriving.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The trickler stops only after the server is gone, and the sockets are closed last.
    trickle = false;
    trickler.join();
    for (int fd : trickling) ::close(fd);
}

TEST(ServerWorkers, start_on_demand_up_to_the_cap_and_keep_a_few_idle) {
    // The checks below expect at most four threads and one left after the burst.
    shell::WorkerPool pool(4, 1, std::chrono::milliseconds(50));
    EXPECT_EQ(pool.threads(), 0u);  // none started before there is work

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    int running = 0;
    std::atomic<int> done{0};
    // Ten tasks that each block until release, so only as many run at once as there are workers.
    for (int i = 0; i < 10; ++i) {
        pool.enqueue([&] {
            std::unique_lock lock(m);
            ++running;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            ++done;
        });
    }
    {
        std::unique_lock lock(m);
        // Waits until four tasks are running, which shows the pool grew to four and no further
        // while six stay queued.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return running == 4; }));
        EXPECT_EQ(pool.threads(), 4u);  // the rest wait for a worker
        release = true;
    }
    cv.notify_all();
    // Polls for up to 5 s for all ten tasks to finish and the extra workers to retire.
    for (int i = 0; i < 500 && (done < 10 || pool.threads() > 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done, 10);
    EXPECT_EQ(pool.threads(), 1u);  // after the burst, one stays waiting

    pool.enqueue([&] { ++done; });
    pool.shutdown();  // runs what is queued and joins every worker
    EXPECT_EQ(done, 11);
    EXPECT_EQ(pool.threads(), 0u);
}

TEST_F(ServerFixture, key_value_requests_and_token_cookie) {
    httplib::Client c("127.0.0.1", port);
    // An absent key answers 200 with the JSON literal null.
    auto absent = c.Get("/api/kv/theme", auth());  // an absent key answers null, not an error
    EXPECT_EQ(absent->status, 200);
    EXPECT_EQ(absent->body, "null");
    EXPECT_EQ(absent->get_header_value("Content-Type"), "application/json");
    // A put answers 204, and the stored text comes back as the body unchanged.
    EXPECT_EQ(c.Put("/api/kv/theme", auth(), "dark", "text/plain")->status, 204);
    auto got = c.Get("/api/kv/theme", auth());
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "dark");
    EXPECT_EQ(c.Delete("/api/kv/theme", auth())->status, 204);
    EXPECT_EQ(c.Delete("/api/kv/theme", auth())->status, 204);  // removing an absent key is fine
    // These keys are refused for both put and delete with 403.
    for (const char* reserved : {"vocab_db", "vocab_db_damaged", "vocab_db_check"}) {
        SCOPED_TRACE(reserved);
        EXPECT_EQ(c.Put(std::string("/api/kv/") + reserved, auth(), "x", "text/plain")->status, 403);
        EXPECT_EQ(c.Delete(std::string("/api/kv/") + reserved, auth())->status, 403);
    }
    // Without the token, even reads are refused.
    EXPECT_EQ(c.Get("/api/kv/theme")->status, 403);
    // The launch URL's token becomes an HttpOnly, SameSite=Strict cookie.
    auto page = c.Get("/?token=secret-token");
    ASSERT_TRUE(page);
    EXPECT_NE(page->get_header_value("Set-Cookie").find("HttpOnly; SameSite=Strict"), std::string::npos);
    // A wrong launch token sets no cookie.
    EXPECT_EQ(c.Get("/?token=wrong")->get_header_value("Set-Cookie"), "");
}
