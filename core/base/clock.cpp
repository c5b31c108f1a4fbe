/*
 * Converts the process clock's millisecond instants into UTC and local date texts, does day
 * arithmetic on YYYY-MM-DD strings through a day count from 1970-01-01, and parses ISO-8601
 * instants back into milliseconds. All formatting goes through utc_tm or local_tm and then
 * format_tm, and every Clock method reads now_ms, so fixing the clock fixes each text derived from
 * it. install_sql_clock copies SQLite's default VFS with its time callbacks pointed at
 * process_clock, so SQL 'now' on a connection opened under that VFS name sees the same instant; it
 * has to run before such a connection is opened.
 */
#include "core/base/clock.h"

#include "core/base/error.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace core {

namespace {

std::tm utc_tm(std::int64_t ms) {
    // Rounds toward minus infinity rather than toward zero, so ms = -1 becomes second -1 (23:59:59
    // of the day before the epoch), not second 0.
    std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    return tm;
}

std::tm local_tm(std::int64_t ms) {
    std::time_t secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    // Reads TZ again on every call, so a change to the environment shows in the next local text.
    tzset();
    localtime_r(&secs, &tm);
    return tm;
}

std::string format_tm(const std::tm& tm, const char* fmt) {
    char buf[64];
    // strftime returns 0 when the text does not fit in 64 bytes, which gives an empty string.
    size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Worked check: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097
    // + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Civil date of a day count from 1970-01-01.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

std::optional<std::int64_t> day_number(const std::string& ymd) {
    int y, m, d, used = 0;
    // The first ten characters must be consumed exactly, so "2024-5-01" fails on used != 10, while
    // anything after the tenth character is ignored.
    if (ymd.size() < 10 || std::sscanf(ymd.substr(0, 10).c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &used) != 3 ||
        used != 10)
        return std::nullopt;
    // The day is only checked against 1..31, so a date such as 2024-02-31 is accepted and counts
    // as 2024-03-02.
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return days_from_civil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

}  // namespace

std::string add_days(const std::string& ymd, std::int64_t days) {
    auto base = day_number(ymd);
    // Text that is not a date comes back unchanged rather than as an error.
    if (!base) return ymd;
    std::int64_t y;
    unsigned m, d;
    // Only the date part survives: add_days("2024-05-01T12:00", 1) gives "2024-05-02".
    civil_from_days(*base + days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return buf;
}

std::optional<std::int64_t> days_between(const std::string& a, const std::string& b) {
    auto da = day_number(a), db = day_number(b);
    if (!da || !db) return std::nullopt;
    // Positive when b is later: a = 2024-02-28, b = 2024-03-01 gives 2 (a leap year).
    return *db - *da;
}

std::string local_format(std::int64_t ms, const char* format) { return format_tm(local_tm(ms), format); }

std::int64_t Clock::now_ms() const {
    // A fixed instant wins over the system clock until set_fixed(nullopt).
    if (fixed_ms_) return *fixed_ms_;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Clock::day_key() const { return format_tm(utc_tm(now_ms()), "%Y-%m-%d"); }

std::string Clock::iso_utc() const {
    std::int64_t ms = now_ms();
    char frac[8];
    // Keeps the fraction in 0..999 for negative instants, matching the floored second in utc_tm:
    // ms = -1 prints 23:59:59.999.
    std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(((ms % 1000) + 1000) % 1000));
    return format_tm(utc_tm(ms), "%Y-%m-%dT%H:%M:%S") + frac + "Z";
}

std::string Clock::local_datetime() const { return format_tm(local_tm(now_ms()), "%Y-%m-%d %H:%M:%S"); }

std::optional<std::int64_t> parse_iso_instant(const std::string& text) {
    int y, mo, d, h = 0, mi = 0, s = 0, consumed = 0;
    // A bare date is accepted and stands for midnight UTC; any time part needs a 'T' or a space
    // after it.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return std::nullopt;
    size_t pos = static_cast<size_t>(consumed);
    std::int64_t ms = 0;
    std::int64_t offset_min = 0;
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
        if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d%n", &h, &mi, &consumed) != 2) return std::nullopt;
        pos += 1 + static_cast<size_t>(consumed);
        if (pos < text.size() && text[pos] == ':') {
            if (std::sscanf(text.c_str() + pos + 1, "%2d%n", &s, &consumed) != 1) return std::nullopt;
            pos += 1 + static_cast<size_t>(consumed);
        }
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            // Digits are weighted 100, 10 and 1 ms; from the fourth digit on, the scale is 0, so
            // extra digits are consumed but add nothing.
            int scale = 100;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                ms += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
        }
        // Without 'Z' or an offset the time is read as UTC.
        if (pos < text.size() && text[pos] == 'Z') {
            ++pos;
        } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            int oh, om;
            if (std::sscanf(text.c_str() + pos + 1, "%2d:%2d%n", &oh, &om, &consumed) != 2) return std::nullopt;
            // The offset is subtracted below: "2026-03-01T07:00+08:00" gives 23:00 UTC on
            // 2026-02-28.
            offset_min = (oh * 60 + om) * (text[pos] == '+' ? 1 : -1);
            pos += 1 + static_cast<size_t>(consumed);
        }
    }
    // The whole text must be consumed, so trailing text, or a zone after a bare date, makes it
    // invalid.
    if (pos != text.size()) return std::nullopt;
    // Seconds up to 60 are allowed; a 60 simply carries into the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::int64_t days = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return ((days * 24 + h) * 60 + mi - offset_min) * 60000 + s * 1000 + ms;
}

Clock& process_clock() {
    // One instance per process, created on first use; every caller, including the SQL callbacks
    // below, shares it.
    static Clock clock;
    return clock;
}

namespace {

// Lives for the whole process, since SQLite keeps a pointer to the registered VFS.
sqlite3_vfs g_clock_vfs;

int clock_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
    // Julian day in milliseconds = Unix milliseconds + the epoch's Julian day in ms.
    *out = process_clock().now_ms() + 210866760000000LL;
    return SQLITE_OK;
}

int clock_current_time(sqlite3_vfs* vfs, double* out) {
    sqlite3_int64 ms;
    clock_current_time_int64(vfs, &ms);
    *out = static_cast<double>(ms) / 86400000.0;
    return SQLITE_OK;
}

}  // namespace

const char* install_sql_clock() {
    static std::once_flag once;
    // Registers the VFS only once, however many callers ask for the name.
    std::call_once(once, [] {
        sqlite3_initialize();
        // A copy of the default VFS, so file access stays as before and only the two time
        // callbacks change.
        g_clock_vfs = *sqlite3_vfs_find(nullptr);
        g_clock_vfs.zName = "lexiwell-clock";
        g_clock_vfs.xCurrentTime = clock_current_time;
        g_clock_vfs.xCurrentTimeInt64 = clock_current_time_int64;
        // Not made the default (0), so only connections that name this VFS read the process clock.
        sqlite3_vfs_register(&g_clock_vfs, 0);
    });
    return g_clock_vfs.zName;
}

void seed_sql_random(unsigned seed) {
    // Initialized first so that seeding works even before any connection has been opened.
    sqlite3_initialize();
    sqlite3_test_control(SQLITE_TESTCTRL_PRNG_SEED, static_cast<int>(seed), nullptr);
}

}  // namespace core
