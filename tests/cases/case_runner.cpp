// Runs the case files tests/cases/*.case. Each case drives a fresh core (memory store, fixed
// clock) through operation keys, as the screens do, and compares the results with the file.
// Every case is one test, named after its file and line (settings_12).
//
// Format: one directive a line; a line whose first non-blank character is '#' is a comment;
// a line that starts with a blank continues the line before it (for long JSON).
//
//   case TITLE            starts a case; it runs until the next `case` or the end of the file
//   now INSTANT           fixes the clock at an ISO-8601 instant (default 2026-03-01T07:00:00Z);
//                         it may also move the clock in the middle of a case
//   tz ZONE               sets TZ for the rest of the case; the old value comes back afterwards
//   call KEY [ARG ...]    runs an operation; each ARG is one JSON value, ARGs are separated by
//                         blanks (a string or a bracketed value may hold blanks)
//   sql STATEMENT         runs one statement on the learner database; a SELECT gives its rows
//                         (objects keyed by column name) as the result, any other statement []
//   expect JSON           the last result matches JSON: an object matches when every field it
//                         lists is present and matches (other fields are not looked at); an
//                         array matches an array of the same length, element by element; any
//                         other value must be equal (numbers by value, 1 equals 1.0)
//   count N [PATTERN]     the last result is an array of N elements; with PATTERN, exactly N of
//                         its elements match PATTERN (as `expect` matches)
//   error "MESSAGE"       the last call or statement failed with exactly this message
//
// A result that no `expect` or `count` follows is not looked at, but a failure that no `error`
// follows fails the case.

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using core::json;

constexpr const char* kDefaultNow = "2026-03-01T07:00:00Z";

struct Step {
    int line = 0;
    std::string directive;
    std::string text;          // the rest of the line: key, statement, zone or instant
    std::vector<json> values;  // the JSON values of call, expect, count and error
};

struct Case {
    std::string file;
    int line = 0;
    std::string name;  // file stem and line, a valid test name
    std::string title;
    std::vector<Step> steps;
    int bad_line = 0;  // a syntax error in the case, at this line
    std::string bad_reason;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ":" << c.line << " " << c.title; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Splits `text` into blank-separated JSON values; a string or a bracketed value may hold blanks.
// Throws json::parse_error for a piece that is not JSON.
std::vector<json> json_values(const std::string& text) {
    std::vector<json> out;
    size_t i = 0;
    while (true) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i == text.size()) return out;
        const size_t start = i;
        int depth = 0;
        bool in_string = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (in_string) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    in_string = false;
                    if (depth == 0) {
                        ++i;
                        break;
                    }
                }
            } else if (c == '"') {
                in_string = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0) {
                    ++i;
                    break;
                }
            } else if (depth == 0 && is_blank(c)) {
                break;
            }
        }
        out.push_back(json::parse(text.substr(start, i - start)));
    }
}

std::string test_name(const fs::path& file, int line) {
    std::string name = file.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(line);
}

// Checks a directive's arguments and stores them in `step`; returns what is wrong, or "".
std::string parse_step(Step& step) {
    const std::string& d = step.directive;
    if (d == "now") {
        return core::parse_iso_instant(step.text) ? "" : "not an ISO-8601 instant: " + step.text;
    }
    if (d == "tz" || d == "sql") return step.text.empty() ? d + " needs a value" : "";
    if (d == "call") {
        size_t blank = std::find_if(step.text.begin(), step.text.end(), is_blank) - step.text.begin();
        step.values = json_values(step.text.substr(blank));
        step.text = step.text.substr(0, blank);
        return step.text.empty() ? "call needs an operation key" : "";
    }
    if (d == "expect" || d == "count" || d == "error") {
        step.values = json_values(step.text);
        if (d == "expect" && step.values.size() != 1) return "expect needs one JSON value";
        if (d == "error" && (step.values.size() != 1 || !step.values[0].is_string()))
            return "error needs one JSON string";
        if (d == "count" && (step.values.empty() || step.values.size() > 2 || !step.values[0].is_number_unsigned()))
            return "count needs a number and at most one pattern";
        return "";
    }
    return "unknown directive: " + d;
}

// Reads one case file into cases; syntax errors stay with their case and fail it.
void read_file(const fs::path& path, std::vector<Case>& cases) {
    std::ifstream in(path);
    std::vector<std::pair<int, std::string>> lines;  // logical lines with their first line number
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::string trimmed = trim(text);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (is_blank(text[0]) && !lines.empty())
            lines.back().second += " " + trimmed;
        else
            lines.emplace_back(number, trimmed);
    }
    for (const auto& [number, line] : lines) {
        const size_t blank = std::find_if(line.begin(), line.end(), is_blank) - line.begin();
        Step step;
        step.line = number;
        step.directive = line.substr(0, blank);
        step.text = trim(line.substr(blank));
        if (step.directive == "case" || cases.empty() || cases.back().file != path.string()) {
            Case c;
            c.file = path.string();
            c.line = number;
            c.name = test_name(path, number);
            c.title = step.text;
            cases.push_back(std::move(c));
            if (step.directive == "case") continue;
            cases.back().bad_line = number;
            cases.back().bad_reason = "a case file starts with `case`";
        }
        Case& c = cases.back();
        std::string reason;
        try {
            reason = parse_step(step);
        } catch (const json::parse_error& e) {
            reason = std::string("bad JSON: ") + e.what();
        }
        if (!reason.empty() && !c.bad_line) {
            c.bad_line = number;
            c.bad_reason = reason;
        }
        c.steps.push_back(std::move(step));
    }
}

std::vector<Case> all_cases() {
    const fs::path dir = fs::path(LEXIWELL_SOURCE_DIR) / "tests" / "cases";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".case") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Case> cases;
    for (const auto& f : files) read_file(f, cases);
    if (cases.empty()) {
        Case c;
        c.file = dir.string();
        c.name = "no_case_files";
        c.bad_reason = "no case files found";
        cases.push_back(std::move(c));
    }
    return cases;
}

// Where `got` first differs from `want` under the matching rule of `expect`; nullopt if it matches.
std::optional<std::string> mismatch(const json& want, const json& got, const std::string& path = "result") {
    if (want.is_object()) {
        if (!got.is_object()) return path + ": expected an object, got " + got.dump();
        for (const auto& [key, value] : want.items()) {
            if (!got.contains(key)) return path + "." + key + ": missing";
            if (auto m = mismatch(value, got[key], path + "." + key)) return m;
        }
        return std::nullopt;
    }
    if (want.is_array()) {
        if (!got.is_array()) return path + ": expected an array, got " + got.dump();
        if (got.size() != want.size())
            return path + ": expected " + std::to_string(want.size()) + " elements, got " + std::to_string(got.size());
        for (size_t i = 0; i < want.size(); ++i)
            if (auto m = mismatch(want[i], got[i], path + "[" + std::to_string(i) + "]")) return m;
        return std::nullopt;
    }
    if (want == got) return std::nullopt;
    return path + ": expected " + want.dump() + ", got " + got.dump();
}

std::string shortened(const json& value) {
    std::string text = value.dump();
    return text.size() <= 2000 ? text : text.substr(0, 2000) + "...";
}

// The outcome of the last call or statement.
struct Last {
    int line = 0;  // 0: nothing has run yet
    json result;
    std::optional<std::string> error;
    bool error_expected = false;
};

class CaseFile : public ::testing::TestWithParam<Case> {};

TEST_P(CaseFile, run) {
    const Case& c = GetParam();
    const char* file = c.file.c_str();
    if (c.bad_line || !c.bad_reason.empty()) {
        ADD_FAILURE_AT(file, c.bad_line) << c.bad_reason;
        return;
    }
    std::unique_ptr<testing_support::ScopedTz> tz;  // declared first: outlives the core
    testing_support::CoreFixture f(kDefaultNow);
    Last last;
    // A failure that no `error` directive claimed fails the case.
    auto settle = [&] {
        if (last.error && !last.error_expected)
            ADD_FAILURE_AT(file, last.line) << c.title << "\n  failed: " << *last.error;
    };
    // The step needs a result to look at; reports why not otherwise.
    auto has_result = [&](const Step& s) {
        if (!last.line) {
            ADD_FAILURE_AT(file, s.line) << c.title << "\n  " << s.directive << " before any call";
            return false;
        }
        if (last.error) {
            last.error_expected = true;  // reported here, not again
            ADD_FAILURE_AT(file, s.line) << c.title << "\n  the call at line " << last.line
                                         << " failed: " << *last.error;
            return false;
        }
        return true;
    };

    for (const Step& s : c.steps) {
        const std::string& d = s.directive;
        if (d == "now") {
            core::process_clock().set_fixed(core::parse_iso_instant(s.text));
        } else if (d == "tz") {
            tz.reset();  // restores the old zone before the new one is set
            tz = std::make_unique<testing_support::ScopedTz>(s.text.c_str());
        } else if (d == "call" || d == "sql") {
            settle();
            last = Last{};
            last.line = s.line;
            try {
                if (d == "call") {
                    last.result = f.call(s.text, json(s.values));
                } else {
                    f.core->ensureDb();
                    std::string head = s.text.substr(0, 6);
                    for (char& ch : head) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                    last.result = json::array();
                    if (head == "SELECT")
                        for (auto& row : f.core->store().query(s.text)) last.result.push_back(std::move(row));
                    else
                        f.core->store().run(s.text);
                }
            } catch (const std::exception& e) {
                last.error = e.what();
            }
        } else if (d == "expect") {
            if (!has_result(s)) continue;
            if (auto m = mismatch(s.values[0], last.result))
                ADD_FAILURE_AT(file, s.line) << c.title << "\n  " << *m << "\n  expected: " << s.values[0].dump()
                                             << "\n  actual:   " << shortened(last.result);
        } else if (d == "count") {
            if (!has_result(s)) continue;
            const auto want = s.values[0].get<std::size_t>();
            std::size_t got = 0;
            if (last.result.is_array()) {
                for (const auto& e : last.result) got += s.values.size() == 1 || !mismatch(s.values[1], e);
            }
            if (!last.result.is_array() || got != want)
                ADD_FAILURE_AT(file, s.line)
                    << c.title << "\n  expected " << want << (s.values.size() == 1 ? " elements" : " matching elements")
                    << ", got " << (last.result.is_array() ? std::to_string(got) : "no array")
                    << "\n  actual: " << shortened(last.result);
        } else if (d == "error") {
            const std::string want = s.values[0].get<std::string>();
            if (!last.line) {
                ADD_FAILURE_AT(file, s.line) << c.title << "\n  error before any call";
            } else if (!last.error) {
                ADD_FAILURE_AT(file, s.line) << c.title << "\n  expected the error \"" << want
                                             << "\", the call succeeded with " << shortened(last.result);
            } else {
                last.error_expected = true;
                if (*last.error != want)
                    ADD_FAILURE_AT(file, s.line)
                        << c.title << "\n  expected the error \"" << want << "\", got \"" << *last.error << "\"";
            }
        }
    }
    settle();
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFile, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
