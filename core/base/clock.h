#pragma once
// The instant the program works with. It can be fixed (the shell does so for LEXIWELL_NOW, the
// tests for their fixtures); SQLite's 'now' is routed to the same clock (see install_sql_clock).

#include <cstdint>
#include <optional>
#include <string>

namespace core {

class Clock {
public:
    // Milliseconds since the Unix epoch.
    std::int64_t now_ms() const;

    // Fixes the clock at an instant (nullopt: follow the system clock again).
    void set_fixed(std::optional<std::int64_t> ms) { fixed_ms_ = ms; }

    // UTC date of the instant, YYYY-MM-DD: the day key.
    std::string day_key() const;
    // ISO-8601 UTC with milliseconds and Z, e.g. 2024-05-01T12:00:00.000Z.
    std::string iso_utc() const;
    // Local (TZ) wall-clock date and time, YYYY-MM-DD HH:MM:SS.
    std::string local_datetime() const;

private:
    std::optional<std::int64_t> fixed_ms_;
};

// Calendar arithmetic on YYYY-MM-DD dates.
std::string add_days(const std::string& ymd, std::int64_t days);
// Whole days from date a to date b (first ten characters of each); nullopt when either is not a date.
std::optional<std::int64_t> days_between(const std::string& a, const std::string& b);
// Local (TZ) wall-clock time of an instant, formatted with strftime.
std::string local_format(std::int64_t ms, const char* format);

// Parses "2026-03-01T07:00:00Z", with optional fraction and "+08:00"-style offset.
std::optional<std::int64_t> parse_iso_instant(const std::string& text);

// The clock shared by the process; SQLite's 'now' reads it.
Clock& process_clock();

// Registers the SQLite VFS whose current time is process_clock(); returns its name.
const char* install_sql_clock();

// Seeds SQLite's own generator (RANDOM() in SQL), so a seeded run repeats every choice.
void seed_sql_random(unsigned seed);

}  // namespace core
