#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using core::json;
using testing_support::CoreFixture;

TEST(Settings, number_reading_rules) {
    struct Case {
        const char* text;
        double as_int;
        double as_real;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"20", 20, 20},   {"12abc", 12, 12}, {"  7", 7, 7},    {"-3", -3, -3},    {"+4", 4, 4},
        {"0.90", 0, 0.9}, {"1.5x", 1, 1.5},  {".5", nan, 0.5}, {"abc", nan, nan}, {"", nan, nan},
        {"-", nan, nan},  {"2e3", 2, 2000},  {"1e", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double i = core::read_int(c.text), r = core::read_real(c.text);
        if (std::isnan(c.as_int)) {
            EXPECT_TRUE(std::isnan(i));
        } else {
            EXPECT_EQ(i, c.as_int);
        }
        if (std::isnan(c.as_real)) {
            EXPECT_TRUE(std::isnan(r));
        } else {
            EXPECT_DOUBLE_EQ(r, c.as_real);
        }
    }
    EXPECT_TRUE(core::read_bool("1"));
    for (const char* t : {"true", "0", "", "yes", "11"}) EXPECT_FALSE(core::read_bool(t)) << t;
}

TEST(Settings, fresh_database_reads_defaults_and_writes_nothing) {
    CoreFixture f;
    json full = f.call("getFullSettings");
    json expected = json::parse(R"({"daily_new_words":20,"daily_review_limit":100,"tts_enabled":true,"tts_speed":1,
        "tts_accent":"US","auto_play_tts":true,"auto_play_front":true,"auto_play_back":false,"auto_play_times":1,
        "theme":"light","ai_api_key":"","ai_model":"deepseek-chat","show_english_def":true,"word_sort":"default",
        "study_level":""})");
    EXPECT_EQ(full.dump(), expected.dump());  // field order too
    EXPECT_EQ(
        f.call("getSettings").dump(),
        R"({"daily_new_words":20,"daily_review_limit":100,"tts_enabled":true,"theme":"light","auto_play_tts":true})");
    auto rows = f.core->store().query("SELECT key FROM settings ORDER BY key");
    EXPECT_EQ(rows.size(), 4u);  // schema_version, migration_history, algorithm, default_algorithm
}

TEST(Settings, update_writes_text_forms_and_returns_new_record) {
    CoreFixture f;
    struct Case {
        json value;
        const char* key;
        const char* stored;
    };
    const Case cases[] = {
        {true, "auto_play_back", "1"},
        {1, "tts_enabled", "1"},
        {"x", "show_english_def", "1"},
        {false, "auto_play_tts", "0"},
        {0, "auto_play_front", "0"},
        {"", "tts_enabled", "0"},
        {nullptr, "auto_play_back", "0"},
        {30, "daily_new_words", "30"},
        {1.5, "tts_speed", "1.5"},
        {true, "theme", "true"},
        {"frequency", "word_sort", "frequency"},
        {7, "unlisted_key", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        json record = json::object();
        record[c.key] = c.value;
        json full = f.call("updateFullSettings", json::array({record}));
        EXPECT_EQ(core::getSetting(f.core->store(), c.key), c.stored);
        if (std::string(c.key) == "daily_new_words") {
            EXPECT_EQ(full[c.key], 30);
        }
    }
}

TEST(Settings, stored_values_decode_by_their_encoding) {
    CoreFixture f;
    f.core->ensureDb();
    auto& s = f.core->store();
    core::setSetting(s, "tts_enabled", "true");
    core::setSetting(s, "daily_new_words", "12abc");
    core::setSetting(s, "daily_review_limit", "lots");
    json full = f.call("getFullSettings");
    EXPECT_EQ(full["tts_enabled"], false);
    EXPECT_EQ(full["daily_new_words"], 12);
    EXPECT_TRUE(full["daily_review_limit"].is_null());  // not a number
}

TEST(Settings, scope_clause_forms) {
    struct Case {
        const char* study_level;
        const char* alias;
        const char* sql;
        std::vector<std::string> params;
    };
    const Case cases[] = {
        {"", "", "", {}},
        {" , ", "w", "", {}},
        {"cet4", "", " AND level = ?", {"cet4"}},
        {"cet4, ,cet6", "w", " AND w.level IN (?,?)", {"cet4", "cet6"}},
        {"gre,gre", "", " AND level IN (?,?)", {"gre", "gre"}},
        {"x' OR 1=1 --", "", " AND level = ?", {"x' OR 1=1 --"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.study_level);
        CoreFixture f;
        f.core->ensureDb();
        core::setSetting(f.core->store(), "study_level", c.study_level);
        auto [sql, params] = core::scopeClause(f.core->store(), c.alias);
        EXPECT_EQ(sql, c.sql);
        std::vector<std::string> got;
        for (auto& p : params) got.push_back(std::get<std::string>(p));
        EXPECT_EQ(got, c.params);
    }
}
