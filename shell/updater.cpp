/*
 * Checks for, fetches and installs signed updates of the running program. check() reads the
 * configuration afresh and downloads the release manifest over HTTPS. If the manifest offers a
 * newer version with a package for this platform, check() stores that offer together with the
 * configuration it was found under and returns a handle. install(handle) downloads that package
 * and checks its minisign signature against the configured public key; only after that check
 * passes does it hand the package to the installer, which on Linux writes the file beside the
 * executable and renames it over it. libcurl is loaded on the first download, and if it cannot be
 * loaded, each download throws UpdateError.
 */
#include "shell/updater.h"

#include "shell/bridge.h"
#include "shell/dynamic_library.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#ifndef LEXIWELL_UPDATE_ENDPOINT
// With an empty default endpoint or key and no update.json to supply them, check() reports that
// updates are not configured.
#define LEXIWELL_UPDATE_ENDPOINT ""
#endif
#ifndef LEXIWELL_UPDATE_PUBKEY
#define LEXIWELL_UPDATE_PUBKEY ""
#endif

namespace shell {

using ojson = nlohmann::ordered_json;

namespace {

// Downloads are capped at this size. Both on_data and CURLOPT_MAXFILESIZE_LARGE enforce the cap.
constexpr size_t kManifestLimit = 1u << 20;           // 1 MB
constexpr size_t kPackageLimit = 512u * 1024 * 1024;  // 512 MB

// sodium_init may be called repeatedly; only a negative result means the library cannot be used.
void ensure_sodium() {
    if (sodium_init() < 0) throw UpdateError("the signature library cannot start");
}

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// A trailing carriage return is stripped from each line, so signatures and keys saved with CRLF
// line ends parse like LF ones.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(std::move(line));
    }
    return out;
}

// Standard Base64 with padding; nullopt when the text is not Base64.
std::optional<std::string> base64_decode(std::string_view text) {
    ensure_sodium();
    // This is an upper bound on the decoded size: every 4 characters yield at most 3 bytes, plus
    // slack for a short final group. Whitespace is skipped while decoding.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    const char* end = nullptr;
    // Decoding must consume the whole text. Trailing characters that are not Base64 make the
    // result nullopt, not a shorter string.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n",
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

// Key ids print as minisign prints them: the little-endian number in upper-case hex.
std::string key_id_text(const std::array<unsigned char, 8>& id) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes are written from last to first: an id stored as 01 02 … 08 prints as
    // 0807060504030201.
    for (size_t i = id.size(); i-- > 0;) {
        out += digits[id[i] >> 4];
        out += digits[id[i] & 15];
    }
    return out;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

void require_https(const std::string& url) {
    if (!starts_with_ci(url, "https://")) throw UpdateError("not an https address: " + url);
}

// libcurl's functions, from the library loaded with the first download.
struct Curl {
    // The body runs after every member is initialised, including lib and the lookups. So
    // complete() sees the real pointers, and curl_global_init runs only when all of them exist.
    Curl() {
        if (complete()) global_init(CURL_GLOBAL_DEFAULT);
    }
    bool complete() const {
        return global_init && easy_init && easy_setopt && easy_perform && easy_cleanup && easy_strerror;
    }

    DynamicLibrary lib{"libcurl.so.4"};
    decltype(&curl_global_init) global_init = lib.function<decltype(curl_global_init)>("curl_global_init");
    decltype(&curl_easy_init) easy_init = lib.function<decltype(curl_easy_init)>("curl_easy_init");
    decltype(&curl_easy_setopt) easy_setopt = lib.function<decltype(curl_easy_setopt)>("curl_easy_setopt");
    decltype(&curl_easy_perform) easy_perform = lib.function<decltype(curl_easy_perform)>("curl_easy_perform");
    decltype(&curl_easy_cleanup) easy_cleanup = lib.function<decltype(curl_easy_cleanup)>("curl_easy_cleanup");
    decltype(&curl_easy_strerror) easy_strerror = lib.function<decltype(curl_easy_strerror)>("curl_easy_strerror");
};

const Curl& curl() {
    // This function-local static is built once, even with concurrent first calls, and stays loaded
    // for the rest of the run.
    static const Curl loaded;
    return loaded;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl().easy_cleanup(c); }
};

struct Sink {
    std::string data;
    size_t limit;
    bool over = false;
};

// If a chunk would take the total past the limit, the function records why and returns 0. libcurl
// treats a short return as a write error and stops the transfer.
size_t on_data(char* ptr, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->data.size() + n > sink->limit) {
        sink->over = true;
        return 0;  // aborts the transfer
    }
    sink->data.append(ptr, n);
    return n;
}

// GET over HTTPS only (redirects too), certificates and host names verified.
std::string https_get(const std::string& url, const UpdateConfig& config, size_t limit) {
    // Each entry point checks the scheme itself, and so does this function. The protocol options
    // below then hold redirects to HTTPS as well.
    require_https(url);
    const Curl& api = curl();
    if (!api.complete()) throw UpdateError("downloads are not available: " + api.lib.error());
    std::unique_ptr<CURL, CurlDeleter> handle(api.easy_init());
    if (!handle) throw UpdateError("cannot start a download");
    CURL* h = handle.get();
    Sink sink{{}, limit};
    char error[CURL_ERROR_SIZE] = {};
    const std::string agent = std::string("Lexiwell/") + kVersion;
    api.easy_setopt(h, CURLOPT_URL, url.c_str());
    api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    api.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // At most 5 redirects are followed, each of which must also be HTTPS.
    api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.ca_file.empty()) api.easy_setopt(h, CURLOPT_CAINFO, config.ca_file.c_str());
    // An HTTP status of 400 or above becomes a failure, so an error page is never returned as a
    // manifest or package.
    api.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
    // A transfer slower than 1 byte per second for 60 seconds is aborted, so a stalled server
    // cannot hold the update forever.
    api.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    // NOSIGNAL stops libcurl from using signals for its timeouts, which would otherwise be unsafe
    // for a call made from a worker thread.
    api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // When the server announces a larger size, the transfer is refused before any body is read.
    // on_data covers servers that do not announce a size.
    api.easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    api.easy_setopt(h, CURLOPT_USERAGENT, agent.c_str());
    // The buffer and the agent string are locals that live until easy_perform returns, as libcurl
    // needs.
    api.easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    api.easy_setopt(h, CURLOPT_WRITEFUNCTION, on_data);
    api.easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    CURLcode rc = api.easy_perform(h);
    // An oversized download is checked before the other error codes. Otherwise the write abort
    // that on_data causes would be reported as an ordinary failure.
    if (sink.over || rc == CURLE_FILESIZE_EXCEEDED) throw UpdateError("download too large: " + url);
    if (rc != CURLE_OK)
        throw UpdateError("download failed (" + url + "): " + (error[0] ? std::string(error) : api.easy_strerror(rc)));
    return std::move(sink.data);
}

// A missing field and one that is not text both read as empty. The callers then reject an empty
// url, signature or version.
std::string text_field(const ojson& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The .minisig text, given as is or in Base64.
std::string signature_text(const std::string& given) {
    // A manifest may carry the .minisig file either verbatim or as Base64 of the same text.
    // Anything else throws.
    std::string text = trim(given);
    if (text.rfind("untrusted comment:", 0) == 0) return text;
    auto decoded = base64_decode(text);
    if (!decoded || decoded->rfind("untrusted comment:", 0) != 0)
        throw UpdateError("the release manifest's signature is not a minisign signature");
    return *decoded;
}

}  // namespace

// ---- configuration ----------------------------------------------------------------------

UpdateConfig build_update_defaults() { return {LEXIWELL_UPDATE_ENDPOINT, LEXIWELL_UPDATE_PUBKEY, ""}; }

// A missing file leaves the base unchanged. Each key present replaces the base value and must be
// text. Unknown keys are ignored, and text that is not a JSON object throws.
UpdateConfig load_update_config(const std::filesystem::path& file, UpdateConfig base) {
    UpdateConfig config = std::move(base);
    if (file.empty() || !std::filesystem::exists(file)) return config;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ojson j = ojson::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw UpdateError(file.string() + " is not a JSON object");
    auto take = [&](const char* name, std::string& into) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (!it->is_string()) throw UpdateError(file.string() + ": \"" + name + "\" must be text");
        into = it->get<std::string>();
    };
    take("endpoint", config.endpoint);
    take("public_key", config.public_key);
    take("ca_file", config.ca_file);
    // A relative CA file is taken from the configuration file's folder: "certs/ca.pem" in
    // /data/update.json becomes /data/certs/ca.pem.
    if (!config.ca_file.empty() && std::filesystem::path(config.ca_file).is_relative())
        config.ca_file = (file.parent_path() / config.ca_file).string();
    return config;
}

// ---- versions ---------------------------------------------------------------------------

std::optional<SemVer> parse_semver(std::string_view text) {
    // One leading v is dropped and build metadata after '+' is ignored. So "v1.2.3-rc.1+b7" parses
    // as 1, 2, 3 with pre-release "rc.1".
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
    if (size_t plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    SemVer v;
    // The first '-' starts the pre-release, and a bare trailing '-' is rejected.
    if (size_t dash = text.find('-'); dash != std::string_view::npos) {
        v.prerelease = std::string(text.substr(dash + 1));
        text = text.substr(0, dash);
        if (v.prerelease.empty()) return std::nullopt;
    }
    unsigned long* parts[] = {&v.major, &v.minor, &v.patch};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        // Each part needs 1 to 9 digits, so stoul never overflows. "1.2" and "1.2.x" both fail.
        if (pos == start || pos - start > 9) return std::nullopt;
        *parts[i] = std::stoul(std::string(text.substr(start, pos - start)));
        if (i < 2) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
    }
    if (pos != text.size()) return std::nullopt;
    return v;
}

// The result is always -1, 0 or 1. When the numbers are equal, a release ranks above any of its
// pre-releases: 1.0.0 > 1.0.0-rc.1.
int compare_versions(const SemVer& a, const SemVer& b) {
    auto cmp = [](unsigned long x, unsigned long y) { return x < y ? -1 : x > y ? 1 : 0; };
    if (int c = cmp(a.major, b.major)) return c;
    if (int c = cmp(a.minor, b.minor)) return c;
    if (int c = cmp(a.patch, b.patch)) return c;
    // A pre-release comes before its release; identifiers compare numerically when both are numbers.
    if (a.prerelease.empty() || b.prerelease.empty()) return a.prerelease.empty() - b.prerelease.empty();
    // Identifiers are compared in order, split on dots. If every shared identifier is equal, the
    // version with more identifiers is greater: "rc.1" < "rc.1.x".
    std::istringstream ia(a.prerelease), ib(b.prerelease);
    std::string x, y;
    while (true) {
        bool more_a = static_cast<bool>(std::getline(ia, x, '.'));
        bool more_b = static_cast<bool>(std::getline(ib, y, '.'));
        if (!more_a || !more_b) return more_a - more_b;
        bool num_x = x.find_first_not_of("0123456789") == std::string::npos;
        bool num_y = y.find_first_not_of("0123456789") == std::string::npos;
        if (num_x && num_y) {
            // Digit-only identifiers compare by length first and then by text, which amounts to
            // comparing the numbers: "2" < "10".
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        } else if (num_x != num_y) {
            // A digit-only identifier ranks below any other identifier, the way "1" < "alpha".
            return num_x ? -1 : 1;
        }
        if (int c = x.compare(y)) return c < 0 ? -1 : 1;
    }
}

// ---- signatures -------------------------------------------------------------------------

MinisignKey parse_minisign_key(std::string_view text) {
    // Three forms are accepted: the two-line .pub text, the bare 56-character key line, or Base64
    // of the two-line text. The last form is decoded and parsed again as the first.
    std::string t = trim(text);
    if (t.rfind("untrusted comment:", 0) == 0) {
        auto lines = lines_of(t);
        if (lines.size() < 2) throw UpdateError("the update key has no key line");
        t = trim(lines[1]);
    } else if (t.size() != 56) {
        // The two-line key text in Base64, as deployments store it.
        auto decoded = base64_decode(t);
        if (!decoded || decoded->rfind("untrusted comment:", 0) != 0)
            throw UpdateError("the update key is not a minisign public key");
        return parse_minisign_key(*decoded);
    }
    // The key line decodes to 42 bytes: a 2-byte algorithm tag, an 8-byte key id and a 32-byte
    // public key. That is why its text is 42 / 3 × 4 = 56 characters.
    auto raw = base64_decode(t);
    if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
        throw UpdateError("the update key is not a minisign public key");
    MinisignKey key;
    std::memcpy(key.id.data(), raw->data() + 2, 8);
    std::memcpy(key.key.data(), raw->data() + 10, 32);
    return key;
}

std::string verify_minisign(const MinisignKey& key, std::string_view signature, std::string_view data) {
    ensure_sodium();
    auto lines = lines_of(signature);
    const std::string trusted_prefix = "trusted comment: ";
    // The signature must have at least four lines: an untrusted comment, the signature in Base64,
    // a trusted comment, and the global signature in Base64.
    if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(trusted_prefix, 0) != 0)
        throw UpdateError("malformed signature");
    auto sig = base64_decode(lines[1]);
    auto global = base64_decode(lines[3]);
    // The signature decodes to 74 bytes: a 2-byte algorithm tag, an 8-byte key id and a 64-byte
    // Ed25519 signature.
    if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
        throw UpdateError("malformed signature");
    const auto* s = reinterpret_cast<const unsigned char*>(sig->data());
    std::array<unsigned char, 8> id;
    // A mismatched key id is reported before any signature check, naming both ids.
    std::memcpy(id.data(), s + 2, 8);
    if (id != key.id)
        throw UpdateError("signed with another key (" + key_id_text(id) + ", expected " + key_id_text(key.id) + ")");

    const unsigned char* signed_bytes = reinterpret_cast<const unsigned char*>(data.data());
    size_t signed_size = data.size();
    unsigned char digest[crypto_generichash_BYTES_MAX];
    // With "ED", the signature covers a 64-byte BLAKE2b hash of the package; with "Ed", it covers
    // the package bytes themselves. Any other tag is refused.
    if (sig->compare(0, 2, "ED") == 0) {  // prehashed: BLAKE2b-512 of the file
        crypto_generichash(digest, sizeof digest, signed_bytes, signed_size, nullptr, 0);
        signed_bytes = digest;
        signed_size = sizeof digest;
    } else if (sig->compare(0, 2, "Ed") != 0) {
        throw UpdateError("unknown signature algorithm");
    }
    if (crypto_sign_verify_detached(s + 10, signed_bytes, signed_size, key.key.data()) != 0)
        throw UpdateError("the signature does not match the package");

    // The global signature covers the signature and the trusted comment together.
    std::string comment = lines[2].substr(trusted_prefix.size());
    // The global signature is checked over the 64 signature bytes followed by the comment text, so
    // the trusted comment cannot be swapped onto another signature.
    std::string covered(sig->data() + 10, crypto_sign_BYTES);
    covered += comment;
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                    reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                    key.key.data()) != 0)
        throw UpdateError("the trusted comment's signature does not match");
    // The trusted comment's text is returned only after both checks have passed.
    return comment;
}

// The result is the key under "platforms" in the manifest, for example "linux-x86_64".
std::string platform_key() {
#if defined(_WIN32)
    std::string os = "windows";
#elif defined(__APPLE__)
    std::string os = "darwin";
#else
    std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return os + "-aarch64";
#else
    return os + "-unknown";
#endif
}

// ---- installers -------------------------------------------------------------------------

namespace {

// A temporary file that is removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& beside) {
        // The file is created hidden, in the target's own folder, so the final rename stays on one
        // file system and replaces the target in one step.
        std::string pattern = (beside.parent_path() / ("." + beside.filename().string() + ".update-XXXXXX")).string();
        // mkstemp rewrites the XXXXXX in place, so the name needs a writable, zero-terminated
        // buffer.
        name_.assign(pattern.begin(), pattern.end());
        name_.push_back('\0');
        fd_ = ::mkstemp(name_.data());
        if (fd_ < 0) throw UpdateError("cannot write beside " + beside.string() + ": " + std::strerror(errno));
    }
    // Any path that throws before placed() removes the partial file.
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!placed_) ::unlink(name_.data());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const char* name() const { return name_.data(); }
    void close_file() {
        // The descriptor is forgotten before close, so the destructor never closes it a second
        // time, even when close fails and throws.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw UpdateError(std::string("cannot write the update: ") + std::strerror(errno));
    }
    void placed() { placed_ = true; }

private:
    std::vector<char> name_;
    int fd_ = -1;
    bool placed_ = false;
};

}  // namespace

ojson ExecutableReplacer::install(const std::string& package, const UpdateOffer& offer) {
    // A bare file name gets "./" in front, so parent_path() names the folder for the temporary
    // file and the directory sync.
    std::filesystem::path target = target_.has_parent_path() ? target_ : std::filesystem::path(".") / target_;
    TempFile temp(target);
    const char* p = package.data();
    size_t left = package.size();
    while (left > 0) {
        ssize_t n = ::write(temp.fd(), p, left);
        // The loop continues after a write interrupted by a signal and after a partial write. A
        // write that returns 0 counts as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw UpdateError(std::string("cannot write the update: ") + std::strerror(errno));
        p += n;
        left -= static_cast<size_t>(n);
    }
    struct stat st {};
    // The target's permission bits are kept and the owner's execute bit is added. If the target
    // cannot be read, the file gets 0755.
    mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) | S_IXUSR : 0755;
    // The data reaches the disk before the rename, so the target's name never points at a
    // half-written file.
    if (::fchmod(temp.fd(), mode) != 0 || ::fsync(temp.fd()) != 0)
        throw UpdateError(std::string("cannot write the update: ") + std::strerror(errno));
    temp.close_file();
    // The running process keeps its old file open, and the new file takes its name; the result
    // asks for a restart for this reason.
    if (::rename(temp.name(), target.c_str()) != 0)
        throw UpdateError("cannot replace " + target.string() + ": " + std::strerror(errno));
    temp.placed();
    // Make the rename itself durable.
    int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    // A failure to open or sync the folder is ignored at this point, because the file is already
    // in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ojson out = ojson::object();
    out["version"] = offer.version;
    out["restart"] = true;
    return out;
}

std::unique_ptr<Installer> make_platform_installer() {
#if defined(__linux__)
    std::error_code ec;
    // On Linux, /proc/self/exe names the running executable. If that link cannot be read, the
    // result is null, and Updater::install then reports that updates cannot be installed here.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return nullptr;
    return std::make_unique<ExecutableReplacer>(self);
#else
    // Windows: write the package to a temporary file and run it as an installer in passive
    // mode; not built here (see the README).
    return nullptr;
#endif
}

// ---- the update service -----------------------------------------------------------------

Updater::Updater(UpdateConfig defaults, std::unique_ptr<Installer> installer, std::filesystem::path config_file,
                 std::string current_version)
    : defaults_(std::move(defaults)),
      installer_(std::move(installer)),
      config_file_(std::move(config_file)),
      current_version_(current_version.empty() ? kVersion : std::move(current_version)) {}

// update.json is read again on every call, so edits to it take effect without a restart.
UpdateConfig Updater::config() const { return load_update_config(config_file_, defaults_); }

ojson Updater::check() {
    UpdateConfig config = this->config();
    if (config.endpoint.empty() || config.public_key.empty())
        throw UpdateError("updates are not configured (update.json in the data folder)");
    require_https(config.endpoint);
    // The key is parsed only to reject an unusable one now; the offer keeps the configuration text
    // and parses the key again at install.
    parse_minisign_key(config.public_key);  // an offer that could never be verified is no offer

    std::string body = https_get(config.endpoint, config, kManifestLimit);
    ojson manifest = ojson::parse(body, nullptr, false);
    if (manifest.is_discarded() || !manifest.is_object()) throw UpdateError("the release manifest is not JSON");
    auto offered = parse_semver(text_field(manifest, "version"));
    if (!offered) throw UpdateError("the release manifest has no valid version");
    auto current = parse_semver(current_version_);
    // JSON null means no update. If the current version itself does not parse, any valid offered
    // version counts as newer.
    if (current && compare_versions(*offered, *current) <= 0) return nullptr;

    UpdateOffer offer;
    offer.version = text_field(manifest, "version");
    // This cannot index an empty string, because parse_semver has already accepted the version
    // text.
    if (offer.version[0] == 'v' || offer.version[0] == 'V') offer.version.erase(0, 1);
    offer.notes = text_field(manifest, "notes");
    offer.date = text_field(manifest, "pub_date");
    const std::string platform = platform_key();
    auto platforms = manifest.find("platforms");
    if (platforms == manifest.end() || !platforms->is_object() || !platforms->contains(platform) ||
        !(*platforms)[platform].is_object())
        throw UpdateError("the release manifest offers no package for " + platform);
    const ojson& package = (*platforms)[platform];
    offer.url = text_field(package, "url");
    offer.signature = text_field(package, "signature");
    if (offer.url.empty() || offer.signature.empty())
        throw UpdateError("the release manifest's package for " + platform + " needs a url and a signature");

    ojson out = ojson::object();
    out["version"] = offer.version;
    out["notes"] = offer.notes;
    out["date"] = offer.date;
    // Everything above runs without the lock; only the handle counter and the offer table are
    // shared.
    std::lock_guard lock(mutex_);
    long handle = next_handle_++;
    // Clearing the table makes every earlier handle fail in install(), asking the caller to check
    // again.
    offers_.clear();  // only the newest offer can be installed
    // The configuration is stored with the offer, so install() uses the same key and CA file even
    // if update.json changes afterwards.
    offers_.emplace(handle, std::make_pair(std::move(offer), std::move(config)));
    out["handle"] = handle;
    return out;
}

ojson Updater::install(long handle) {
    std::pair<UpdateOffer, UpdateConfig> entry;
    {
        std::lock_guard lock(mutex_);
        auto it = offers_.find(handle);
        if (it == offers_.end()) throw UpdateError("no such update offer; check for updates again");
        // The entry is copied and the lock is released, so the long download below does not block
        // check(). The offer stays in the table and can be installed again.
        entry = it->second;
    }
    const auto& [offer, config] = entry;
    if (!installer_) throw UpdateError("updates cannot be installed on this platform");
    require_https(offer.url);
    MinisignKey key = parse_minisign_key(config.public_key);
    // The key and the signature text are parsed before the download, so a bad offer fails without
    // fetching 512 MB.
    std::string signature = signature_text(offer.signature);
    std::string package = https_get(offer.url, config, kPackageLimit);
    verify_minisign(key, signature, package);  // nothing is written before this passes
    // Concurrent installs are serialised here, so two of them never replace the executable at
    // once.
    std::lock_guard lock(install_mutex_);
    return installer_->install(package, offer);
}

}  // namespace shell
