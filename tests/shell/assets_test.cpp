/*
 * Tests how the shell serves embedded web assets: mapping request paths to stored keys, media
 * types by extension, percent decoding, and the real built-in table. SmallTable builds a test
 * table by compressing each file with Brotli into one shared blob. It records each file's offset,
 * compressed length and original length in an AssetRecord. AssetTable reads bodies back from those
 * records, so resolve() results can be checked against read() for the same key.
 */
#include "shell/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A small table built the way the packer builds one: each file compressed into one blob.
struct SmallTable {
    // The buffer is sized from Brotli's worst-case bound plus slack. The compress call then
    // overwrites size with the real compressed length, which is what gets appended and recorded.
    explicit SmallTable(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [key, body] : files) {
            size_t size = BrotliEncoderMaxCompressedSize(body.size()) + 16;
            std::string packed(size, '\0');
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                                  reinterpret_cast<const uint8_t*>(body.data()), &size,
                                  reinterpret_cast<uint8_t*>(packed.data()));
            keys.push_back(key);
            offsets.push_back({blob.size(), size, body.size()});
            blob += packed.substr(0, size);
        }
        // Records are built only after every key is stored, because reallocation while pushing
        // into keys could move strings and leave earlier c_str() pointers dangling.
        for (size_t i = 0; i < keys.size(); ++i)
            records.push_back({keys[i].c_str(), static_cast<std::uint32_t>(offsets[i][0]),
                               static_cast<std::uint32_t>(offsets[i][1]), static_cast<std::uint32_t>(offsets[i][2])});
    }
    // The table points into blob and keys, so the SmallTable must outlive any table it returns.
    shell::AssetTable table() const {
        return shell::AssetTable(records, reinterpret_cast<const unsigned char*>(blob.data()));
    }
    std::vector<std::string> keys;
    std::vector<std::array<size_t, 3>> offsets;
    std::vector<shell::AssetRecord> records;
    std::string blob;
};

}  // namespace

TEST(Assets, resolution_rule) {
    SmallTable t({{"/index.html", "home"},
                  {"/settings.html", "settings"},
                  {"/settings/about.html", "about"},
                  {"/words.html", "words"},
                  {"/docs/index.html", "docs"},
                  {"/word_lists/cet4.json", "[]"},
                  {"/a b.txt", "spaced"}});
    auto table = t.table();
    struct Case {
        const char* path;
        const char* key;
    };
    // The rules traced by these cases: an empty path or "/" gives the home page. A bare name gains
    // ".html", and a trailing slash is dropped first. A folder name finds its index.html. Escapes
    // are decoded before lookup. Anything unmatched, including a path that climbs with "..", falls
    // back to /index.html.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/words", "/words.html"},
        {"/settings/about", "/settings/about.html"},
        {"/settings/", "/settings.html"},
        {"/docs", "/docs/index.html"},
        {"/word_lists/cet4.json", "/word_lists/cet4.json"},
        {"/a%20b.txt", "/a b.txt"},
        {"/no/such/page", "/index.html"},
        {"/../../etc/passwd", "/index.html"},
    };
    for (const auto& c : cases) {
        auto r = table.resolve(c.path);
        ASSERT_TRUE(r) << c.path;
        EXPECT_EQ(r->key, c.key) << c.path;
        // Each resolved body must equal what read() returns for the same key, so both paths
        // decompress the same record.
        EXPECT_EQ(r->body, *table.read(c.key));
    }
    EXPECT_EQ(table.resolve("/settings/about")->body, "about");
    EXPECT_FALSE(table.read("/nothing"));
}

TEST(Assets, media_types_and_percent_decoding) {
    struct Case {
        const char* key;
        const char* type;
    };
    // Text types carry a UTF-8 charset while JSON and binary types do not; an unknown extension
    // falls back to octet-stream.
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/app-1a2b.js", "text/javascript; charset=utf-8"},
        {"/style.css", "text/css; charset=utf-8"},
        {"/word_lists/cet4.json", "application/json"},
        {"/icon.png", "image/png"},
        {"/logo.svg", "image/svg+xml"},
        {"/ecdict.db", "application/vnd.sqlite3"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"/unknown.bin", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::media_type_for(c.key), c.type) << c.key;
    // Upper and lower case hex escapes both decode to bytes, here forming UTF-8 Chinese text.
    EXPECT_EQ(shell::percent_decode("%E5%AD%A6%e4%b9%a0"), "学习");
    EXPECT_EQ(shell::percent_decode("100%"), "100%");
    // An escape with non-hex digits or too few digits is kept literally rather than rejected.
    EXPECT_EQ(shell::percent_decode("%zz%4"), "%zz%4");
}

TEST(Assets, embedded_table_serves_the_home_page) {
    // The built-in table must at least resolve the root to an HTML home page.
    const auto& table = shell::embedded_assets();
    auto home = table.resolve("/");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->key, "/index.html");
    EXPECT_NE(home->body.find("<html"), std::string::npos);
}
