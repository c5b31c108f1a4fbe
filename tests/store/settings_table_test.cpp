// The settings table: typed reads with their defaults, fallbacks and ranges, and the record
// read and validated through a table. The kinds the learner's table does not use yet run
// through a table of this test's own.

#include "core/base/error.h"
#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using core::json;
using core::settings::Entry;
using core::settings::Kind;
using core::settings::Scope;
using testing_support::CoreFixture;

namespace {

// Choice lists used by the ui_theme and voices entries below.
constexpr std::string_view kThemes[] = {"light", "dark", "system"};
constexpr std::string_view kAccents[] = {"US", "UK"};

// One entry per kind. Each fallback is the text a read uses when the row is missing or its stored
// text does not fit the kind. Machine-scope entries live in the key-value store, not in the
// settings table. hidden_count has in_record = false, so record() leaves it out, but it can still
// be read by itself.
constexpr Entry kTestTable[] = {
    {.key = "fitted_weights",
     .fallback = R"({"version":1,"values":[0.5,1.5,2.5]})",
     .kind = Kind::Reals,
     .min = 0,
     .max = 100,
     .count = 3},
    {.key = "sync_folder", .fallback = "", .kind = Kind::Text, .scope = Scope::Machine},
    {.key = "device_name", .fallback = "my computer", .kind = Kind::Text, .scope = Scope::Machine},
    {.key = "voices", .fallback = R"({"US":"en-us"})", .kind = Kind::PerKey, .choices = kAccents},
    {.key = "day_start_hour", .fallback = "4", .kind = Kind::Hour, .min = 0, .max = 23},
    {.key = "ui_theme", .fallback = "system", .kind = Kind::Choice, .choices = kThemes},
    {.key = "retention", .fallback = "0.9", .kind = Kind::Real, .min = 0.7, .max = 0.98, .zero_is_default = true},
    {.key = "hidden_count", .fallback = "3", .kind = Kind::Int, .in_record = false},
};

// consteval forces each lookup to run at compile time, so every key passed here must be a constant
// string.
consteval const Entry& test_entry(std::string_view key) { return core::settings::entry(key, kTestTable); }

// Opens the database with ensureDb so the store can be read directly. update() goes through
// update_record on the test table and returns the record as it stands afterwards.
struct Library {
    Library() { f.core->ensureDb(); }
    core::Store& store() { return f.core->store(); }
    json update(const json& values) { return core::settings::update_record(store(), kTestTable, values); }
    CoreFixture f;
};

}  // namespace

TEST(SettingsTable, defaults_of_every_kind) {
    Library lib;
    // The record lists every in-record entry in table order. voices shows both accents with UK
    // empty, because the fallback names only US. hidden_count is absent.
    EXPECT_EQ(core::settings::record(lib.store(), kTestTable).dump(),
              R"({"fitted_weights":{"version":1,"values":[0.5,1.5,2.5]},"sync_folder":"","device_name":"my computer",)"
              R"("voices":{"US":"en-us","UK":""},"day_start_hour":4,"ui_theme":"system","retention":0.9})");
    EXPECT_EQ(core::settings::hour_value(lib.store(), test_entry("day_start_hour")), 4);
    // An entry kept out of the record still has its own typed read with its fallback.
    EXPECT_EQ(core::settings::int_value(lib.store(), test_entry("hidden_count")), 3);
}

// What a record field does: the value the record then shows, or the refusal.
TEST(SettingsTable, update_validates_by_kind) {
    struct Case {
        const char* field;
        json given;
        json shown;         // null: refused
        const char* error;  // the refusal's message
    };
    // Worked cases: "23" as text reads as the hour 23, while 24, 4.5 and "4am" are refused. The
    // weight 300 is clamped to the maximum 100, while a wrong count or a bare array is refused.
    // Voices merge the given key onto the existing ones; an unknown accent or a non-text value is
    // refused. For retention, 0 means the fallback 0.9 because of zero_is_default, and 0.5 is
    // raised to the minimum 0.7.
    const Case cases[] = {
        {"day_start_hour", 0, 0, ""},
        {"day_start_hour", "23", 23, ""},
        {"day_start_hour", 24, nullptr, "setting day_start_hour must be a whole hour from 0 to 23"},
        {"day_start_hour", 4.5, nullptr, "setting day_start_hour must be a whole hour from 0 to 23"},
        {"day_start_hour", "4am", nullptr, "setting day_start_hour must be a whole hour from 0 to 23"},
        {"ui_theme", "dark", "dark", ""},
        {"ui_theme", "purple", nullptr, "setting ui_theme is not one of its choices"},
        {"fitted_weights", json::parse(R"({"version":2,"values":[1,2,300]})"),
         json::parse(R"({"version":2,"values":[1,2,100]})"), ""},
        {"fitted_weights", json::parse(R"({"version":2,"values":[1,2]})"), nullptr,
         "setting fitted_weights must be a version and 3 numbers"},
        {"fitted_weights", json::array({1, 2, 3}), nullptr, "setting fitted_weights must be a version and 3 numbers"},
        {"voices", json::parse(R"({"UK":"en-gb"})"), json::parse(R"({"US":"en-us","UK":"en-gb"})"), ""},
        {"voices", json::parse(R"({"AU":"en-au"})"), nullptr, "setting voices has no key AU"},
        {"voices", json::parse(R"({"UK":3})"), nullptr, "setting voices must hold a text for UK"},
        {"voices", "en-gb", nullptr, "setting voices must be a record"},
        {"retention", 0, 0.9, ""},
        {"retention", 0.5, 0.7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.given.dump());
        Library lib;
        // Taken before the update so a refusal can be shown to have stored nothing; each case uses
        // a fresh library.
        const json before = core::settings::record(lib.store(), kTestTable);
        // A null expected value marks a case that must be refused with exactly its message.
        if (c.shown.is_null()) {
            try {
                lib.update({{c.field, c.given}});
                ADD_FAILURE() << "accepted";
            } catch (const core::Error& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            EXPECT_EQ(core::settings::record(lib.store(), kTestTable), before);  // nothing stored
        } else {
            // An accepted case is checked on the field of the record that update returns.
            EXPECT_EQ(lib.update({{c.field, c.given}})[c.field], c.shown);
        }
    }
}

// Text written straight into the rows that does not parse for its kind is ignored by the reads,
// which fall back to each entry's fallback text.
TEST(SettingsTable, stored_text_outside_the_kind_reads_as_the_default) {
    Library lib;
    for (const char* key : {"fitted_weights", "day_start_hour", "ui_theme", "voices"})
        core::setSetting(lib.store(), key, "garbage");
    core::setSetting(lib.store(), "retention", "none");
    EXPECT_EQ(core::settings::reals_value(lib.store(), test_entry("fitted_weights")),
              (core::settings::Reals{1, {0.5, 1.5, 2.5}}));
    EXPECT_EQ(core::settings::hour_value(lib.store(), test_entry("day_start_hour")), 4);
    EXPECT_EQ(core::settings::text_value(lib.store(), test_entry("ui_theme")), "system");
    // text_for reads one key of a per-key entry; "US" comes from the fallback record.
    EXPECT_EQ(core::settings::text_for(lib.store(), test_entry("voices"), "US"), "en-us");
    EXPECT_EQ(core::settings::real_value(lib.store(), test_entry("retention")), 0.9);
}

// Machine-scope writes go to the key-value store under "setting." plus the key. No settings row is
// made, yet the typed read still finds the value.
TEST(SettingsTable, machine_settings_stay_out_of_the_library) {
    Library lib;
    lib.update({{"sync_folder", "/mnt/share"}, {"device_name", "desk"}});
    EXPECT_EQ(lib.f.kv.read("setting.sync_folder"), "/mnt/share");
    EXPECT_TRUE(lib.store().query("SELECT key FROM settings WHERE key IN ('sync_folder', 'device_name')").empty());
    EXPECT_EQ(core::settings::text_value(lib.store(), test_entry("device_name")), "desk");
}

// The learner's settings: a missing row, an unreadable text, 0 and out-of-range values.
TEST(SettingsTable, learner_accessors) {
    struct Case {
        const char* stored;  // nullptr: no row
        std::optional<std::int64_t> daily_new_words;
        double target_retention;
        std::int64_t max_interval_days;
    };
    // Each stored text is written to all three keys. No row gives the defaults 20, 0.9 and 36500.
    // "many" makes daily_new_words unreadable while the others fall back. "0" keeps 0 words, but
    // retention 0 reads as 0.9 and interval 0 as 36500. " 7.9x" reads as 7 words, retention
    // clamped to 0.98 and interval 7. "-3" keeps -3 words but clamps retention to 0.7 and the
    // interval to 1. The huge number caps the words and clamps retention and the interval to their
    // upper bounds.
    const Case cases[] = {
        {nullptr, 20, 0.9, 36500}, {"many", std::nullopt, 0.9, 36500},
        {"0", 0, 0.9, 36500},      {" 7.9x", 7, 0.98, 7},
        {"-3", -3, 0.7, 1},        {"99999999999999999999", 9000000000000000, 0.98, 36500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        Library lib;
        if (c.stored)
            for (const char* key : {"daily_new_words", "fsrs_target_retention", "fsrs_max_interval_days"})
                core::setSetting(lib.store(), key, c.stored);
        EXPECT_EQ(core::settings::daily_new_words(lib.store()), c.daily_new_words);
        EXPECT_DOUBLE_EQ(core::settings::fsrs_target_retention(lib.store()), c.target_retention);
        EXPECT_EQ(core::settings::fsrs_max_interval_days(lib.store()), c.max_interval_days);
    }
}

TEST(SettingsTable, default_algorithm_prefers_the_newer_key) {
    struct Case {
        const char* algorithm;          // nullptr: no row
        const char* default_algorithm;  // nullptr: no row
        core::Algorithm read;
    };
    // A default_algorithm row wins when present. Without it the algorithm row decides, and with
    // neither the result is Fsrs. An empty or differently cased value also reads as Fsrs.
    const Case cases[] = {
        {nullptr, nullptr, core::Algorithm::Fsrs}, {"mms", nullptr, core::Algorithm::Mms},
        {"mms", "fsrs", core::Algorithm::Fsrs},    {"fsrs", "mms", core::Algorithm::Mms},
        {"mms", "", core::Algorithm::Fsrs},        {"mms", "MMS", core::Algorithm::Fsrs},
    };
    for (const auto& c : cases) {
        Library lib;
        // A fresh database already holds both rows, so they are removed first to make "no row"
        // cases possible.
        lib.store().run("DELETE FROM settings WHERE key IN ('algorithm', 'default_algorithm')");
        if (c.algorithm) core::setSetting(lib.store(), "algorithm", c.algorithm);
        if (c.default_algorithm) core::setSetting(lib.store(), "default_algorithm", c.default_algorithm);
        EXPECT_EQ(core::settings::default_algorithm(lib.store()), c.read)
            << (c.algorithm ? c.algorithm : "-") << " " << (c.default_algorithm ? c.default_algorithm : "-");
    }
}
