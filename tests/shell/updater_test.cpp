// The update path end to end: a local HTTPS server on 127.0.0.1 with a throw-away
// certificate, packages signed by the minisign tool with throw-away keys, installs into a
// temporary folder.

#include "shell/updater.h"
#include "shell/bridge.h"

#include "test_support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened comes back as an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes in binary mode and truncates any existing file, so the package's NUL byte survives and no
// old contents linger.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Input comes from /dev/null, so a tool that would prompt sees end of input instead of waiting,
// and its output is discarded. A failing ASSERT here returns only from this helper, so the caller
// keeps going.
void run(const std::string& command) {
    ASSERT_EQ(std::system((command + " </dev/null >/dev/null 2>&1").c_str()), 0) << command;
}

// Standard Base64 with padding, three bytes to four characters. For "ab", n is 0x616200 and the
// output is "YWI=", the missing third byte turning the last character into '='.
std::string base64(const std::string& text) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
        out += abc[(n >> 18) & 63];
        out += abc[(n >> 12) & 63];
        out += i + 1 < text.size() ? abc[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? abc[n & 63] : '=';
    }
    return out;
}

// Keys, certificate and signed packages, made once for the whole suite.
struct Material {
    fs::path dir;
    // The length is given explicitly because the text holds a NUL byte, which would end a plain C
    // string; "\x7f" and "ELF" are separate literals so that E and F are not read as further hex
    // digits of the escape.
    std::string package = std::string(
        "lexiwell 1.9.4\n\x7f"
        "ELF\x00\x01\x02 new build",
        27);
    // Contents of the two generated public key files: the key the updater is normally configured
    // with, and a second key.
    std::string pub, other_pub;  // .pub texts
    // Three signatures of the package: the default prehashed form carrying a trusted comment, the
    // legacy form made with -l, and one made with the second key.
    std::string sig_prehashed, sig_legacy, sig_other_key;
    fs::path cert, key;
};

// Set by SetUpTestSuite; PackageServer reads the certificate and key through it, so no server may
// be built before the suite is set up.
Material* material = nullptr;

// An HTTPS server on 127.0.0.1 answering GETs from a table of paths.
class PackageServer {
public:
    // Binds a free loopback port, serves from a second thread, and spins until the server reports
    // running, so no test connects before it accepts.
    PackageServer() : server_(material->cert.c_str(), material->key.c_str()) {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted before the lookup, so a GET for a missing path counts too; the plain-http
            // case relies on this count not moving.
            ++requests_;
            std::lock_guard lock(mutex_);
            auto it = files_.find(req.path);
            if (it == files_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stop must come first: listen_after_bind blocks the server thread until then, so join alone
    // would never return.
    ~PackageServer() {
        server_.stop();
        thread_.join();
    }
    // Replaces any body already at that path; the lock guards the map the server thread reads.
    void put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(body);
    }
    // With "http" the address still points at the TLS port, which lets tests check that a plain
    // http address is refused.
    std::string url(const std::string& path, const char* scheme = "https") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }

private:
    httplib::SSLServer server_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    // Atomic because the server thread increments it outside the mutex while tests read it.
    std::atomic<int> requests_{0};
    std::thread thread_;
    int port_ = 0;
};

// A loopback port nobody listens on.
int free_port() {
    // Binding port zero lets the system pick a free port, read back by getsockname; once the
    // socket closes nothing listens there, so a connection to it is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A manifest offering `version` with the package at `url`.
std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
    // Keys keep insertion order; the single platform entry is keyed by platform_key() so the
    // updater finds a package for the running system, and the notes mix Chinese and a newline to
    // check both pass through unchanged.
    ordered_json m = {{"version", version},
                      {"notes", "修复了若干问题\nFaster reviews"},
                      {"pub_date", "2026-03-01T00:00:00Z"},
                      {"platforms", {{shell::platform_key(), {{"url", url}, {"signature", signature}}}}}};
    return m.dump();
}

class Updates : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        setenv("no_proxy", "127.0.0.1", 1);  // the tests speak only to loopback
        // Static so it outlives every test of the suite; the global pointer gives PackageServer
        // and the tests access to it.
        static Material m;
        material = &m;
        // The process id keeps parallel runs apart, and leftovers of an earlier run are removed
        // first.
        m.dir = fs::temp_directory_path() / ("lexiwell-updater-" + std::to_string(::getpid()));
        fs::remove_all(m.dir);
        fs::create_directories(m.dir);
        // Each path opens with this quote and the command text closes it, so a temp folder
        // containing spaces still reaches the tools as one argument, as in 'DIR/key.pem'.
        const std::string d = "'" + m.dir.string() + "/";
        m.cert = m.dir / "cert.pem";
        m.key = m.dir / "key.pem";
        // A self-signed EC certificate for the loopback address with a matching IP subject
        // alternative name, so verification against that address succeeds once the certificate is
        // given as the CA file; -nodes leaves the key unencrypted for the server to load.
        run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
            d + "key.pem' -out " + d + "cert.pem'");
        // -W makes key pairs without a password, so signing later needs no prompt.
        run("minisign -G -W -p " + d + "good.pub' -s " + d + "good.key'");
        run("minisign -G -W -p " + d + "other.pub' -s " + d + "other.key'");
        spit(m.dir / "package", m.package);
        // -t sets the trusted comment to "lexiwell 1.9.4", which the install test later rewrites
        // to see it rejected.
        run("minisign -S -s " + d + "good.key' -m " + d + "package' -x " + d +
            "prehashed.minisig' -t 'lexiwell 1.9.4'");
        run("minisign -S -l -s " + d + "good.key' -m " + d + "package' -x " + d + "legacy.minisig'");
        run("minisign -S -s " + d + "other.key' -m " + d + "package' -x " + d + "other.minisig'");
        m.pub = slurp(m.dir / "good.pub");
        m.other_pub = slurp(m.dir / "other.pub");
        m.sig_prehashed = slurp(m.dir / "prehashed.minisig");
        m.sig_legacy = slurp(m.dir / "legacy.minisig");
        m.sig_other_key = slurp(m.dir / "other.minisig");
    }
    // Removes keys, certificate, packages and every install folder at once.
    static void TearDownTestSuite() { fs::remove_all(material->dir); }

protected:
    // Each test gets a fresh install-N folder holding an "old build" program with mode 0750, owner
    // all plus group read and execute, so the install test can check that the mode survives.
    void SetUp() override {
        install_dir = material->dir / ("install-" + std::to_string(counter++));
        fs::create_directories(install_dir);
        target = install_dir / "lexiwell";
        spit(target, "old build");
        fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // The certificate itself serves as the CA file, which is what lets TLS to the test server
    // verify.
    shell::UpdateConfig config() const { return {server.url("/update.json"), material->pub, material->cert.string()}; }
    // The program claims version 1.9.3, the baseline every manifest version is compared with, and
    // installs replace target.
    std::unique_ptr<shell::Updater> updater(shell::UpdateConfig c) const {
        return std::make_unique<shell::Updater>(std::move(c), std::make_unique<shell::ExecutableReplacer>(target),
                                                fs::path{}, "1.9.3");
    }
    // Lists the file names in the install folder; an install must leave only lexiwell behind.
    std::vector<std::string> installed_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(install_dir)) names.push_back(e.path().filename().string());
        return names;
    }

    // A member, so each test gets its own server on its own port, built after the suite's material
    // exists.
    PackageServer server;
    fs::path install_dir, target;
    // Shared by all tests: it numbers install folders and also package paths in the install test,
    // so no two collide.
    static inline int counter = 0;
};

}  // namespace

TEST_F(Updates, check_offers_a_newer_version_answers_nothing_otherwise_and_fails_on_bad_input) {
    // Taken once up front; the unreachable case points the endpoint at this port.
    const int closed_port = free_port();
    const std::string package_url = server.url("/lexiwell-1.9.4");
    const std::string sig = material->sig_prehashed;
    struct Case {
        const char* name;
        std::string manifest;                             // served at /update.json
        std::function<void(shell::UpdateConfig&)> tweak;  // of the deployment settings
        const char* offered;                              // version offered, "" for none
        const char* error;                                // part of the failure, "" for none
    };
    auto keep = [](shell::UpdateConfig&) {};
    // Versions are compared with the running 1.9.3: v1.10.0 is offered as 1.10.0 because 10 beats
    // 9 as a number, and 1.9.3-rc.1 ranks below 1.9.3, so nothing is offered.
    const Case cases[] = {
        {"newer", manifest("1.9.4", package_url, sig), keep, "1.9.4", ""},
        {"newer minor, v prefix", manifest("v1.10.0", package_url, sig), keep, "1.10.0", ""},
        {"same version", manifest("1.9.3", package_url, sig), keep, "", ""},
        {"downgrade", manifest("1.9.2", package_url, sig), keep, "", ""},
        {"pre-release of the running version", manifest("1.9.3-rc.1", package_url, sig), keep, "", ""},
        {"not JSON", "<html>502 Bad Gateway</html>", keep, "", "not JSON"},
        {"JSON but no object", "[1, 2]", keep, "", "not JSON"},
        {"no semantic version", manifest("1.9", package_url, sig), keep, "", "no valid version"},
        {"no package for this platform", R"({"version": "2.0.0", "platforms": {}})", keep, "", "no package for"},
        {"plain http endpoint", manifest("1.9.4", package_url, sig),
         [&](shell::UpdateConfig& c) { c.endpoint = server.url("/update.json", "http"); }, "", "not an https address"},
        {"unreachable server", "",
         [&](shell::UpdateConfig& c) {
             c.endpoint = "https://127.0.0.1:" + std::to_string(closed_port) + "/update.json";
         },
         "", "download failed"},
        {"certificate not trusted", manifest("1.9.4", package_url, sig),
         [](shell::UpdateConfig& c) { c.ca_file.clear(); }, "", "download failed"},
        {"manifest missing", "", [&](shell::UpdateConfig& c) { c.endpoint = server.url("/none.json"); }, "",
         "download failed"},
        {"not configured", manifest("1.9.4", package_url, sig), [](shell::UpdateConfig& c) { c.endpoint.clear(); }, "",
         "not configured"},
        {"key not minisign", manifest("1.9.4", package_url, sig),
         [](shell::UpdateConfig& c) { c.public_key = "not a key"; }, "", "not a minisign public key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Served before each updater is made; an empty manifest does no harm in cases whose
        // endpoint points elsewhere.
        server.put("/update.json", c.manifest);
        shell::UpdateConfig settings = config();
        c.tweak(settings);
        // Snapshot for the plain-http case, which must fail without sending any request.
        const int requests_before = server.requests();
        auto u = updater(settings);
        // A non-empty error text marks a case that must throw UpdateError with a message
        // containing it.
        if (*c.error) {
            try {
                u->check();
                ADD_FAILURE() << "no failure";
            } catch (const shell::UpdateError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            if (std::string(c.name) == "plain http endpoint") {
                EXPECT_EQ(server.requests(), requests_before);  // refused before any traffic
            }
            continue;
        }
        // A check answers null when nothing is newer, otherwise an offer with version, notes, a
        // date taken from pub_date, and an integer handle for install.
        ordered_json offer = u->check();
        if (!*c.offered) {
            EXPECT_TRUE(offer.is_null()) << offer;
            continue;
        }
        EXPECT_EQ(offer["version"], c.offered);
        EXPECT_EQ(offer["notes"], "修复了若干问题\nFaster reviews");
        EXPECT_EQ(offer["date"], "2026-03-01T00:00:00Z");
        EXPECT_TRUE(offer["handle"].is_number_integer());
    }
    EXPECT_EQ(slurp(target), "old build");  // a check never installs
}

TEST_F(Updates, install_replaces_the_program_only_with_a_package_signed_by_the_configured_key) {
    // Swaps the 14-character trusted comment for another of the same length, so the file still
    // parses but the signature over the comment no longer holds.
    std::string bad_comment = material->sig_prehashed;
    bad_comment.replace(bad_comment.find("lexiwell 1.9.4"), 14, "lexiwell 9.9.9");
    struct Case {
        const char* name;
        std::string signature;  // as the manifest carries it
        std::string served;     // the bytes at the package address
        std::string key;        // configured public key
        const char* scheme;     // of the package address
        const char* error;      // "" when it installs
    };
    const std::string& pkg = material->package;
    // Every case offers 1.9.4, so check succeeds and any failure comes from install alone.
    const Case cases[] = {
        {"prehashed signature", material->sig_prehashed, pkg, material->pub, "https", ""},
        {"legacy signature", material->sig_legacy, pkg, material->pub, "https", ""},
        {"signature and key in Base64", base64(material->sig_prehashed), pkg, base64(material->pub), "https", ""},
        {"tampered package", material->sig_prehashed, pkg + "!", material->pub, "https", "does not match the package"},
        {"tampered legacy package", material->sig_legacy, "X" + pkg.substr(1), material->pub, "https",
         "does not match the package"},
        {"signed with another key", material->sig_other_key, pkg, material->pub, "https", "another key"},
        {"configured key is another", material->sig_prehashed, pkg, material->other_pub, "https", "another key"},
        {"trusted comment altered", bad_comment, pkg, material->pub, "https", "trusted comment"},
        {"signature not minisign", "c2lnbmF0dXJl", pkg, material->pub, "https", "not a minisign signature"},
        {"package over plain http", material->sig_prehashed, pkg, material->pub, "http", "not an https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset each round, since a successful case overwrites the program.
        spit(target, "old build");
        // A fresh path per case, so a body served for an earlier case can never be fetched.
        const std::string path = "/lexiwell-" + std::to_string(counter++);
        server.put(path, c.served);
        // With scheme "http" the package address points at the TLS port, and install must refuse
        // it.
        server.put("/update.json", manifest("1.9.4", server.url(path, c.scheme), c.signature));
        shell::UpdateConfig settings = config();
        settings.public_key = c.key;
        auto u = updater(settings);
        ordered_json offer = u->check();
        ASSERT_FALSE(offer.is_null());
        if (!*c.error) {
            // The handle from this check is the newest offer, so install accepts it.
            ordered_json result = u->install(offer["handle"].get<long>());
            EXPECT_EQ(result, (ordered_json{{"version", "1.9.4"}, {"restart", true}}));
            EXPECT_EQ(slurp(target), pkg);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0750u);  // the old program's mode
        } else {
            try {
                u->install(offer["handle"].get<long>());
                ADD_FAILURE() << "installed";
            } catch (const shell::UpdateError& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            EXPECT_EQ(slurp(target), "old build");
        }
        EXPECT_EQ(installed_files(), std::vector<std::string>{"lexiwell"});  // no temporary file left
    }
}

TEST_F(Updates, only_the_newest_offer_can_be_installed) {
    server.put("/pkg", material->package);
    server.put("/update.json", manifest("1.9.4", server.url("/pkg"), material->sig_prehashed));
    auto u = updater(config());
    // Each check issues a new handle and drops the earlier one, so the first handle and one past
    // the second are both refused and only the second installs.
    long first = u->check()["handle"].get<long>();
    long second = u->check()["handle"].get<long>();
    EXPECT_THROW(u->install(first), shell::UpdateError);
    EXPECT_THROW(u->install(second + 1), shell::UpdateError);
    EXPECT_EQ(u->install(second)["version"], "1.9.4");
}

TEST_F(Updates, bridge_answers_in_the_invoke_envelope) {
    testing_support::CoreFixture f;
    // The manifest offers the running version, so a check answers null.
    server.put("/update.json", manifest("1.9.3", server.url("/pkg"), material->sig_prehashed));
    shell::Updater u(config(), std::make_unique<shell::ExecutableReplacer>(target), fs::path{}, "1.9.3");
    shell::Bridge bridge(*f.core, f.kv, nullptr, &u);
    // Built without an updater, so update requests report that updates are unavailable.
    shell::Bridge without(*f.core, f.kv, nullptr);
    struct Case {
        shell::Bridge* bridge;
        const char* method;
        const char* path;
        const char* body;
        int status;
        const char* answer;
    };
    // A failure inside a handled request still answers 200 with ok false; a body without a numeric
    // handle answers 400, and a GET on a POST route answers 404.
    const Case cases[] = {
        {&bridge, "GET", "/api/version", "", 200, "1.9.3"},
        {&bridge, "POST", "/api/update/check", "", 200, R"({"ok":true,"result":null})"},
        {&bridge, "POST", "/api/update/install", R"({"handle":7})", 200,
         R"({"ok":false,"error":"no such update offer; check for updates again"})"},
        {&bridge, "POST", "/api/update/install", "{}", 400,
         R"({"ok":false,"error":"request needs a number \"handle\""})"},
        {&without, "POST", "/api/update/check", "", 200,
         R"({"ok":false,"error":"updates are not available in this program"})"},
        {&bridge, "GET", "/api/update/check", "", 404, R"({"ok":false,"error":"no such request"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        shell::Response r = c.bridge->handle(c.method, c.path, c.body);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.answer);
    }
}

TEST(UpdateSettings, update_json_overlays_the_build_settings) {
    fs::path dir = fs::temp_directory_path() / ("lexiwell-update-json-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "update.json";
    // The build settings the file is laid over; a missing file leaves them as they are.
    shell::UpdateConfig base{"https://build.example/update.json", "build-key", ""};

    auto missing = shell::load_update_config(file, base);
    EXPECT_EQ(missing.endpoint, base.endpoint);
    EXPECT_EQ(missing.public_key, base.public_key);

    // Only endpoint and ca_file are set, so public_key keeps the build value, and the relative
    // ca_file resolves against the file's own folder.
    spit(file, R"({"endpoint": "https://updates.example/update.json", "ca_file": "ca.pem"})");
    auto overlaid = shell::load_update_config(file, base);
    EXPECT_EQ(overlaid.endpoint, "https://updates.example/update.json");
    EXPECT_EQ(overlaid.public_key, "build-key");
    EXPECT_EQ(overlaid.ca_file, (dir / "ca.pem").string());

    // Text that is not JSON, a field of the wrong type and a non-object each throw UpdateError.
    for (const char* bad : {"not json", R"({"endpoint": 5})", "[]"}) {
        spit(file, bad);
        EXPECT_THROW(shell::load_update_config(file, base), shell::UpdateError) << bad;
    }
    fs::remove_all(dir);
}

TEST(UpdateSettings, minisign_keys_read_in_every_stored_form) {
    const std::string pub =
        "untrusted comment: minisign public key F45B973736E01CE0\n"
        "RWTgHOA2N5db9M0OMHbeoCoYxjwhjnth9+/J33zwS1aQLgoNVf2iAaZ4\n";
    // The .pub text is 113 bytes, 56 in the comment line and 57 in the key line, so Base64 gives
    // 38 groups of four, 152 characters.
    const std::string encoded = base64(pub);
    ASSERT_EQ(encoded.size(), 152u);
    auto reference = shell::parse_minisign_key(pub);
    // Both the Base64 of the whole file and the bare key line must parse to the same id and key as
    // the full text.
    for (const std::string& form : {encoded, std::string("RWTgHOA2N5db9M0OMHbeoCoYxjwhjnth9+/J33zwS1aQLgoNVf2iAaZ4")}) {
        auto key = shell::parse_minisign_key(form);
        EXPECT_EQ(key.id, reference.id);
        EXPECT_EQ(key.key, reference.key);
    }
    // Empty text, a truncated key line, a comment followed by non-Base64 and a Base64 text the
    // parser rejects all throw.
    for (const char* bad : {"", "RWTg", "untrusted comment: x\n!!!!",
                            "UlVUZ0hPQTJONWRiOU0wT01IYmVvQ29ZeGp3aGpudGg5Ky9KMzN6d1MxYVFMZ29OVmYyaUFhWjQ="})
        EXPECT_THROW(shell::parse_minisign_key(bad), shell::UpdateError) << bad;
}

TEST(UpdateSettings, versions_order_by_semantic_version_precedence) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Build metadata after + and a leading v do not change order; a pre-release ranks below its
    // release; numeric identifiers compare as numbers, so rc.2 < rc.10; a word outranks a number;
    // and with an equal prefix the shorter pre-release ranks lower.
    const Case cases[] = {
        {"1.9.4", "1.9.3", 1},
        {"1.10.0", "1.9.3", 1},
        {"2.0.0", "1.99.99", 1},
        {"1.9.3", "v1.9.3", 0},
        {"1.9.3+build.7", "1.9.3", 0},
        {"1.9.3-rc.1", "1.9.3", -1},
        {"1.9.3-rc.2", "1.9.3-rc.10", -1},
        {"1.9.3-alpha", "1.9.3-1", 1},
        {"1.9.3-rc", "1.9.3-rc.1", -1},
    };
    for (const auto& c : cases) {
        auto a = shell::parse_semver(c.a);
        auto b = shell::parse_semver(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        EXPECT_EQ(shell::compare_versions(*a, *b), c.order) << c.a << " vs " << c.b;
        // Swapping the operands must negate the result, so every case also checks that the order
        // is antisymmetric.
        EXPECT_EQ(shell::compare_versions(*b, *a), -c.order) << c.b << " vs " << c.a;
    }
    // Rejected: too few or too many parts, an empty part, non-numbers, an empty pre-release and a
    // leading space.
    for (const char* bad : {"", "1.9", "1.9.3.1", "1..3", "a.b.c", "1.9.3-", " 1.9.3"})
        EXPECT_FALSE(shell::parse_semver(bad)) << bad;
}
