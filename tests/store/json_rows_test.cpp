/*
 * Checks that Store::query_json writes a query's rows straight to JSON text that matches, byte for
 * byte, dumping the records from Store::query with invalid UTF-8 replaced. It then tests the
 * helpers that text rests on: append_json_string and append_json_number are compared with the json
 * serializer on edge cases and random input. Last, raw_json wraps prepared text in a json value
 * that is_raw_json recognises, raw_json_text gives back and expand_raw parses, while every other
 * value passes through unchanged.
 */
#include "core/base/json_rows.h"
#include "core/store/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using core::json;

namespace {

// How answers were written before rows went straight to text: records dumped, bad UTF-8 replaced.
std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string rows_dumped(core::Store& store, const std::string& sql) {
    json rows = json::array();
    for (auto& row : store.query(sql)) rows.push_back(std::move(row));
    return dumped(rows);
}

struct OpenStore {
    OpenStore() { store.open(); }
    core::MemoryKvStore kv;
    core::Store store{kv, core::process_clock()};
};

}  // namespace

// Mixes string edge cases with integer extremes, special reals and a blob, and checks query_json
// against the dumped records both as text and after parsing.
TEST(JsonRows, rows_are_written_as_the_records_would_be_dumped) {
    OpenStore s;
    // The column v has no declared type, so each value keeps its own storage class, which typeof
    // reports.
    s.store.run("CREATE TABLE t (k INTEGER PRIMARY KEY, v)");
    const std::vector<core::SqlValue> values = {
        std::string("plain"),
        std::string("say \"hi\" \\ C:\\path\\"),
        std::string("\b\f\n\r\t \x01\x1f\x7f end"),
        std::string("nul \0 inside", 12),
        std::string("emoji 😀 and 中文"),
        std::string("lone \x80 continuation"),
        std::string("overlong \xC0\xAF slash"),
        std::string("surrogate \xED\xA0\x80 half"),
        std::string("above \xF4\x90\x80\x80 max"),
        std::string("cut \xE2\x82"),
        std::string("cut \xE2\x82"
                    "a then a letter"),
        std::string("\xFF\xFE"),
        std::string(),
        nullptr,
        std::int64_t{0},
        std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(),
        0.1,
        2.5,
        -2.5,
        1e-7,
        3.0,
        -0.0,
        1e300,
        123456789012345680.0,
    };
    std::int64_t k = 0;
    // Keys start at 1, so values[n] is row n + 1 and parsed index n: parsed[4] is the emoji string
    // and parsed[21] is 3.0.
    for (const auto& v : values) s.store.run("INSERT INTO t (k, v) VALUES (?, ?)", {++k, v});
    // The CAST stores the bytes as a blob rather than text.
    s.store.run("INSERT INTO t (k, v) VALUES (?, CAST(? AS BLOB))", {++k, std::string("blob \xC3\x28 bytes")});
    // SQLite reads the literal 9e999 as a real overflowing to infinity.
    s.store.run("INSERT INTO t (k, v) VALUES (?, 9e999)", {++k});  // infinity

    const std::string sql = "SELECT k, v, typeof(v) AS type FROM t ORDER BY k";
    const std::string text = s.store.query_json(sql);
    EXPECT_EQ(text, rows_dumped(s.store, sql));
    const json parsed = json::parse(text);
    json before = json::array();
    for (auto& row : s.store.query(sql)) before.push_back(std::move(row));
    EXPECT_EQ(parsed, json::parse(dumped(before)));
    // All the listed values plus the blob row and the infinity row.
    ASSERT_EQ(parsed.size(), values.size() + 2);
    EXPECT_EQ(parsed[4]["v"], "emoji 😀 and 中文");
    // The stray continuation byte is replaced by the UTF-8 encoding of U+FFFD.
    EXPECT_EQ(parsed[5]["v"], "lone \xEF\xBF\xBD continuation");
    EXPECT_TRUE(parsed[21]["v"].is_number_float());  // 3.0 stays a real
}

TEST(JsonRows, rows_keep_the_shape_of_query) {
    OpenStore s;
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"no rows", "SELECT 1 AS a WHERE 0"},
        {"a later column of the same name wins, at the first place", "SELECT 1 AS a, 2 AS b, 3 AS a"},
        {"column names are escaped", "SELECT 1 AS \"qu\"\"ote\", 2 AS [back\\slash], 3 AS [中]"},
        {"several rows", "SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(s.store.query_json(c.sql), rows_dumped(s.store, c.sql)) << c.name;

    // A Store that was never opened answers with an empty array instead of throwing.
    core::MemoryKvStore kv;
    core::Store closed(kv, core::process_clock());
    EXPECT_EQ(closed.query_json("SELECT 1"), "[]");
}

TEST(JsonRows, strings_are_escaped_and_repaired_as_the_serializer_does) {
    // Random bytes, most of them from the troublesome ranges, against the serializer itself.
    std::mt19937 rng(20261214);
    const unsigned char interesting[] = {0x00, 0x08, 0x1f, '"',  '\\', 'a',  0x7f, 0x80, 0x8f, 0x90,
                                         0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xed,
                                         0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xff};
    // coin is nonzero three times in four, so most bytes come from the table and the rest from the
    // full 0 to 255 range; strings run from 0 to 12 bytes.
    std::uniform_int_distribution<int> length(0, 12), pick(0, sizeof interesting - 1), any(0, 255), coin(0, 3);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (int n = length(rng); n > 0; --n)
            s += static_cast<char>(coin(rng) ? interesting[pick(rng)] : static_cast<unsigned char>(any(rng)));
        std::string out;
        core::append_json_string(out, s);
        // On failure the input is printed as an array of byte values, which stays readable
        // whatever the bytes are.
        ASSERT_EQ(out, dumped(json(s))) << json(std::vector<std::uint8_t>(s.begin(), s.end())).dump();
    }
}

TEST(JsonRows, numbers_are_written_as_the_serializer_writes_them) {
    const double reals[] = {0.0,       -0.0,
                            0.1,       2.5,
                            -2.5,      1e-7,
                            1e-5,      3.0,
                            1e15,      1e16,
                            1e17,      1e21,
                            1e300,     5e-324,
                            0.3,       1.0 / 3,
                            -1234.5,   100.0,
                            NAN,       INFINITY,
                            -INFINITY, std::numeric_limits<double>::max()};
    for (double d : reals) {
        std::string out;
        core::append_json_number(out, d);
        // Every value, non-finite ones included, must print as json(d).dump() prints it.
        EXPECT_EQ(out, json(d).dump()) << d;
        if (std::isfinite(d)) {
            // Finite values must parse back to exactly the same double.
            EXPECT_EQ(json::parse(out).get<double>(), d) << out;
        }
    }
    for (std::int64_t i : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::max(),
                           std::numeric_limits<std::int64_t>::min()}) {
        std::string out;
        core::append_json_number(out, i);
        EXPECT_EQ(out, json(i).dump());
    }
}

TEST(JsonRows, raw_answers_carry_their_text_and_expand_to_the_value) {
    const json raw = core::raw_json(R"([{"a":1,"b":"x"}])");
    EXPECT_TRUE(core::is_raw_json(raw));
    EXPECT_EQ(core::raw_json_text(raw), R"([{"a":1,"b":"x"}])");
    EXPECT_EQ(core::expand_raw(raw), json::parse(R"([{"a":1,"b":"x"}])"));

    // Anything else is no raw answer and passes unchanged, binary values of other kinds too.
    const json others[] = {json::array({1, 2}), json("[1]"), json::binary({'[', ']'}), json::binary({'[', ']'}, 3),
                           json(nullptr)};
    for (const auto& v : others) {
        EXPECT_FALSE(core::is_raw_json(v)) << v.dump();
        EXPECT_EQ(core::raw_json_text(v), "");
        EXPECT_EQ(core::expand_raw(v), v);
    }
}
