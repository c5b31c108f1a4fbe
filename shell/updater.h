#pragma once
// Updates, only when the learner asks: fetch the release manifest over HTTPS, offer a newer
// version, download its package, check its minisign signature against the configured key,
// and only then hand the package to the platform's installer.
//
// Release manifest (JSON):
//   {"version": "1.9.4", "notes": "...", "pub_date": "2026-03-01T00:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://.../lexiwell", "signature": "<.minisig>"}}}
// "signature" is the text of the package's .minisig file, or that text in Base64.

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace shell {

// Every refusal of the update path: the message is what the caller reports.
class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Deployment settings; the program carries no address and no key of its own.
struct UpdateConfig {
    std::string endpoint;    // https address of the release manifest
    std::string public_key;  // minisign public key: the .pub file's text, that text in Base64, or its key line
    std::string ca_file;     // PEM bundle of trusted authorities; empty: the system's
};

// The build-time settings (CMake LEXIWELL_UPDATE_ENDPOINT / LEXIWELL_UPDATE_PUBKEY, empty
// unless a deployment sets them).
UpdateConfig build_update_defaults();
// `base` overlaid with `file` (update.json in the data folder) when it exists:
// {"endpoint": ..., "public_key": ..., "ca_file": ...}; a relative ca_file is taken from the
// file's folder. Throws UpdateError for a file that is not such an object.
UpdateConfig load_update_config(const std::filesystem::path& file, UpdateConfig base);

// "MAJOR.MINOR.PATCH" with an optional "v" in front, "-prerelease" and "+build"; ordered by
// semantic-versioning precedence.
struct SemVer {
    unsigned long major = 0, minor = 0, patch = 0;
    std::string prerelease;
};
std::optional<SemVer> parse_semver(std::string_view text);
// <0, 0, >0 as a is older than, the same as, or newer than b.
int compare_versions(const SemVer& a, const SemVer& b);

struct MinisignKey {
    std::array<unsigned char, 8> id{};
    std::array<unsigned char, 32> key{};
};
// Accepts the .pub file's two lines, the same text in Base64, or the bare 56-character line.
MinisignKey parse_minisign_key(std::string_view text);
// Checks a .minisig text against `data`: the signature ("Ed" over the bytes, or "ED" over
// their BLAKE2b-512 digest) by `key` and the global signature over the trusted comment.
// Returns the trusted comment; throws UpdateError on any mismatch.
std::string verify_minisign(const MinisignKey& key, std::string_view signature, std::string_view data);

// The manifest's name for this platform ("linux-x86_64", "windows-x86_64", ...).
std::string platform_key();

struct UpdateOffer {
    std::string version;
    std::string notes;
    std::string date;
    std::string url;
    std::string signature;
};

// Hands a verified package to the system. The seam for each platform: Linux replaces the
// running executable; a Windows host would run the package as an installer in passive mode.
class Installer {
public:
    virtual ~Installer() = default;
    // Returns the answer the user interface gets (what it must do next).
    virtual nlohmann::ordered_json install(const std::string& package, const UpdateOffer& offer) = 0;
};

// Writes the package beside `target` and renames it over the target, so the file is either
// the old program or the new one, never a mix.
class ExecutableReplacer : public Installer {
public:
    explicit ExecutableReplacer(std::filesystem::path target) : target_(std::move(target)) {}
    nlohmann::ordered_json install(const std::string& package, const UpdateOffer& offer) override;

private:
    std::filesystem::path target_;
};

// The installer of this platform (the running executable on Linux); nullptr where none exists.
std::unique_ptr<Installer> make_platform_installer();

class Updater {
public:
    // `config_file`, when given, is read at every check, so a changed update.json needs no restart.
    Updater(UpdateConfig defaults, std::unique_ptr<Installer> installer, std::filesystem::path config_file = {},
            std::string current_version = "");

    // Fetches the manifest; answers null when it offers nothing newer, else
    // {"version", "notes", "date", "handle"}. Throws UpdateError.
    nlohmann::ordered_json check();
    // Downloads the offer of `handle`, verifies it and installs it. Throws UpdateError.
    nlohmann::ordered_json install(long handle);

private:
    UpdateConfig config() const;

    UpdateConfig defaults_;
    std::unique_ptr<Installer> installer_;
    std::filesystem::path config_file_;
    std::string current_version_;
    std::mutex mutex_;          // the offers; checks and installs may come from several threads
    std::mutex install_mutex_;  // one installation at a time
    std::map<long, std::pair<UpdateOffer, UpdateConfig>> offers_;
    long next_handle_ = 1;
};

}  // namespace shell
