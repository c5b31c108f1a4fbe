/*
 * Checks the operation table that maps call keys to operations, and dispatch through
 * CoreFixture::call. Keys must be unique and may share an operation. Unknown keys, and keys whose
 * entry has no handler, fail with fixed messages. The first call opens the store, and extra
 * arguments do not change an answer.
 */
#include "core/base/error.h"
#include "core/runtime/handlers.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>

using core::json;
using testing_support::CoreFixture;

namespace {

// Runs one call and returns the exception's message, or an empty string when the call succeeds, so
// a test can compare messages directly.
std::string error_of(CoreFixture& f, const std::string& key, json args = json::array()) {
    try {
        f.call(key, args);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(OpTable, keys_are_unique_and_name_operations) {
    std::set<std::string_view> keys, operations;
    for (const auto& e : core::operation_table()) {
        EXPECT_TRUE(keys.insert(e.key).second) << "duplicate key " << e.key;
        operations.insert(e.operation);
    }
    // find_operation gives a null pointer for an unknown key; "(none)" turns that into a readable
    // mismatch instead of a crash.
    const auto operation_of = [](std::string_view key) {
        const auto* e = core::find_operation(core::operation_table(), key);
        return e ? e->operation : std::string_view("(none)");
    };
    EXPECT_EQ(operation_of("levelMastery"), "getLevelsData");
    EXPECT_EQ(operation_of("progressLevels"), "getLevelsData");
    EXPECT_EQ(operation_of("review"), "reviewWord");
    EXPECT_EQ(operation_of("readingLearn"), "readingLearn");
    EXPECT_EQ(operations.size() + 1, keys.size());  // only getLevelsData has two keys
}

TEST(OpTable, unknown_and_unbuilt_keys_fail_with_their_messages) {
    CoreFixture f;
    EXPECT_EQ(error_of(f, "login"), "no local handler for login");
    EXPECT_EQ(error_of(f, "leaderboard"), "no local handler for leaderboard");
    EXPECT_EQ(error_of(f, ""), "no local handler for ");
    // Keys whose operations are not built yet say so rather than pretend.
    for (const auto& e : core::operation_table()) {
        // Entries with a handler are skipped; only the handler-less ones must give the "not
        // available yet" message.
        if (e.handler) continue;
        EXPECT_EQ(error_of(f, std::string(e.key)), "operation not available yet: " + std::string(e.key));
    }
}

TEST(OpTable, extra_arguments_are_ignored_and_first_call_opens_store) {
    CoreFixture f;
    // The store is not open before any call; any first call, even a read, opens it.
    EXPECT_FALSE(f.core->ready());
    json a = f.call("getSettings", json::array({1, "extra", json::object()}));
    EXPECT_TRUE(f.core->ready());
    // The answer with three extra arguments must equal the answer with none.
    EXPECT_EQ(a, f.call("getSettings"));
}
