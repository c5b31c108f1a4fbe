#pragma once
// The embedded asset table: every file of the user interface and every built-in data file,
// Brotli-compressed and linked into the executable, looked up by URL path.

#include "core/base/assets.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

struct AssetRecord {
    const char* key;  // URL path, "/index.html"
    std::uint32_t offset;
    std::uint32_t compressed_size;
    std::uint32_t size;
};

class AssetTable : public core::Assets {
public:
    AssetTable(std::span<const AssetRecord> records, const unsigned char* blob) : records_(records), blob_(blob) {}

    const AssetRecord* find(std::string_view key) const;
    // Decompressed bytes of an exact key.
    std::optional<std::string> read(std::string_view key) const override;

    struct Resolved {
        std::string key;
        std::string body;
        std::string media_type;
    };
    // The file a request path serves: trailing "/" dropped, percent-decoded, then the key,
    // key + ".html", key + "/index.html", else "/index.html". nullopt only for an empty table.
    std::optional<Resolved> resolve(std::string_view path) const;
    // The record resolve() would serve, found without decoding anything.
    const AssetRecord* resolve_record(std::string_view path) const;
    // The stored (Brotli) bytes of a record.
    std::string_view compressed(const AssetRecord& r) const {
        return {reinterpret_cast<const char*>(blob_ + r.offset), r.compressed_size};
    }

    std::span<const AssetRecord> records() const { return records_; }

private:
    std::span<const AssetRecord> records_;
    const unsigned char* blob_;
};

// The table linked into this executable.
const AssetTable& embedded_assets();

// Whether a file name carries a content hash ("index-3fA9_x1Q.js"), so it may be cached for good.
bool has_content_hash(std::string_view key);

// Media type chosen by the key's extension.
std::string media_type_for(std::string_view key);
std::string percent_decode(std::string_view text);
// Brotli-decodes a block whose decoded size is known.
std::string brotli_decode(const unsigned char* data, size_t size, size_t decoded_size);

}  // namespace shell
