/*
 * Checks the full and short settings answers on a fresh database, which return defaults without
 * adding settings rows. Also checks the level filter that scopeClause builds from study_level.
 */
#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using core::json;
using testing_support::CoreFixture;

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

TEST(Settings, scope_clause_forms) {
    struct Case {
        const char* study_level;
        const char* alias;
        const char* sql;
        std::vector<std::string> params;
    };
    // scopeClause splits study_level on commas, trims the parts and drops empty ones. One level
    // gives "= ?", several give "IN (?,...)" with duplicates kept, and the alias prefixes the
    // column. The level text always goes in as a parameter, never into the SQL text.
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
        // Each parameter is a variant and must hold a string here.
        for (auto& p : params) got.push_back(std::get<std::string>(p));
        EXPECT_EQ(got, c.params);
    }
}
