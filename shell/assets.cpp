/*
 * Reads the asset table: each record names a key and a slice of one shared Brotli blob. `find`
 * scans the records linearly, while `read` and `resolve` decode a slice into a new string,
 * throwing on corrupt data. `resolve_record` normalises a request path and tries fallbacks ending
 * at "/index.html". The free helpers classify file names for caching, pick media types,
 * percent-decode and Brotli-decode.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <stdexcept>

namespace shell {

// The first record with an equal key wins.
const AssetRecord* AssetTable::find(std::string_view key) const {
    for (const auto& r : records_)
        if (key == r.key) return &r;
    return nullptr;
}

std::optional<std::string> AssetTable::read(std::string_view key) const {
    const AssetRecord* r = find(key);
    if (!r) return std::nullopt;
    return brotli_decode(blob_ + r->offset, r->compressed_size, r->size);
}

const AssetRecord* AssetTable::resolve_record(std::string_view path) const {
    std::string key(path);
    // Only one trailing slash is dropped, and before decoding, so an encoded "%2F" at the end
    // survives.
    if (!key.empty() && key.back() == '/') key.pop_back();
    key = percent_decode(key);
    if (key.empty() || key == "/") key = "/index.html";
    if (key.front() != '/') key.insert(key.begin(), '/');
    // "/about" tries "/about", "/about.html", "/about/index.html", then "/index.html"; null only
    // when that last key is absent.
    for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")})
        if (const AssetRecord* r = find(candidate)) return r;
    return nullptr;
}

std::optional<AssetTable::Resolved> AssetTable::resolve(std::string_view path) const {
    const AssetRecord* r = resolve_record(path);
    if (!r) return std::nullopt;
    return Resolved{r->key, brotli_decode(blob_ + r->offset, r->compressed_size, r->size), media_type_for(r->key)};
}

bool has_content_hash(std::string_view key) {
    // The bundler names its output name-HASH.ext, the hash 8 or more of A-Z a-z 0-9 - _. A word
    // in lower case ("my-component") is a name, not a hash: a hash has a capital or a digit (the
    // rare hash without either is only revalidated, never wrongly kept).
    const size_t slash = key.rfind('/');
    std::string_view name = key.substr(slash == std::string_view::npos ? 0 : slash + 1);
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view stem = name.substr(0, dot);
    const size_t dash = stem.find('-');
    // The hash starts after the stem's first dash: "index-3fA9_x1Q.js" gives stem "index-3fA9_x1Q"
    // and hash "3fA9_x1Q", eight characters with a digit, so true.
    if (dash == std::string_view::npos) return false;
    std::string_view hash = stem.substr(dash + 1);
    if (hash.size() < 8) return false;
    bool mixed = false;
    for (char c : hash) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            mixed = true;
        else if (!(c >= 'a' && c <= 'z') && c != '_' && c != '-')
            return false;
    }
    return mixed;
}

std::string media_type_for(std::string_view key) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".wasm", "application/wasm"},
        {".db", "application/vnd.sqlite3"},
        {".woff2", "font/woff2"},
        {".wav", "audio/wav"},
        {".map", "application/json"},
    };
    for (const auto& [ext, type] : types)
        if (key.size() >= ext.size() && key.substr(key.size() - ext.size()) == ext) return std::string(type);
    return "application/octet-stream";
}

std::string percent_decode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is copied as is: "%zz" stays "%zz", while "%2F"
        // becomes "/".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string brotli_decode(const unsigned char* data, size_t size, size_t decoded_size) {
    std::string out(decoded_size, '\0');
    size_t out_size = decoded_size;
    // An empty asset is returned without calling the decoder.
    if (decoded_size == 0) return out;
    // The output must fill the known size exactly; a shorter decode counts as corrupt too.
    if (BrotliDecoderDecompress(size, data, &out_size, reinterpret_cast<uint8_t*>(out.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        out_size != decoded_size)
        throw std::runtime_error("corrupt embedded asset");
    return out;
}

}  // namespace shell
