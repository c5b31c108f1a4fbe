#pragma once
// Fixtures shared by the C++ tests: a core on a memory key-value store with a fixed clock.

#include "core/app/composition.h"
#include "core/base/clock.h"
#include "core/base/json_rows.h"
#include "core/store/kv_store.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

// Sets TZ for the life of the object (local dates and SQLite's 'localtime' follow it).
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

// A core over a memory store, its clock fixed at `now` (ISO-8601).
struct CoreFixture {
    explicit CoreFixture(const char* now = "2026-03-01T07:00:00Z", const core::Assets* assets = nullptr,
                         core::CoreOptions options = {}) {
        core::process_clock().set_fixed(core::parse_iso_instant(now));
        core = core::make_core(kv, core::process_clock(), assets, options);
    }
    ~CoreFixture() { core::process_clock().set_fixed(std::nullopt); }

    // Answers as values: a list the core gives as ready JSON text comes back parsed.
    core::json call(const std::string& key, core::json args = core::json::array()) {
        return core::expand_raw(core->call(key, args));
    }
    // A key as stored once the work left for after the answers (automatic backups) is done.
    std::optional<std::string> stored(const std::string& key) {
        core->wait_background();
        return kv.read(key);
    }

    core::MemoryKvStore kv;
    std::unique_ptr<core::Core> core;
};

}  // namespace testing_support
