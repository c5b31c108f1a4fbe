// Runs the case files tests/cases/*.case. Each case drives a fresh core (memory store, fixed
// clock) through operation keys, as the screens do, and compares the results with the file.
// Every case, or every row of a case's table, is one test named after its file and line
// (settings_12).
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
//   table COLUMN ...      makes the case a table: it runs once for each row, on a fresh core,
//                         each run a test named after the row's line
//   row CELL ...          one row of the table, a cell for each column; cells are split as call
//                         arguments are, and `$COLUMN` in any directive of the case stands for
//                         the cell as written (`$$` for a `$`)
//
// A result that no `expect` or `count` follows is not looked at, but a failure that no `error`
// follows fails the case. Faults of the file itself (a placeholder without a column, a column
// no directive uses, a row of the wrong width, bad JSON) fail the case at their line.

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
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

// Splits `text` into blank-separated pieces as written: a string or a bracketed value may hold
// blanks, anything else runs to the next blank.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        while (i < text.size() && is_blank(text[i])) ++i;
        if (i >= text.size()) return out;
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
        out.push_back(text.substr(start, std::min(i, text.size()) - start));
    }
}

// The blank-separated JSON values of `text`; throws json::parse_error for a piece that is not JSON.
std::vector<json> json_values(const std::string& text) {
    std::vector<json> out;
    for (const auto& piece : pieces(text)) out.push_back(json::parse(piece));
    return out;
}

std::string test_name(const std::string& stem, int line) {
    std::string name = stem;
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

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces each `$name` in `text` by the cell of that column as written, and `$$` by `$`; a `$`
// before anything else stays. Returns what is wrong (a name without a column), or "".
std::string substitute(std::string& text, const std::vector<std::string>& columns,
                       const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$' || i + 1 == text.size()) {
            out += text[i];
        } else if (text[i + 1] == '$') {
            out += '$';
            ++i;
        } else if (is_name_start(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && is_name_char(text[end])) ++end;
            const std::string name = text.substr(i + 1, end - i - 1);
            const auto column = std::find(columns.begin(), columns.end(), name);
            if (column == columns.end()) return "$" + name + " names no column";
            out += cells[column - columns.begin()];
            i = end - 1;
        } else {
            out += text[i];
        }
    }
    text = std::move(out);
    return "";
}

// A case as written: its steps still hold their placeholders.
struct Template {
    int line = 0;
    std::string title;
    std::vector<Step> steps;  // directive and text only
    int table_line = 0;
    std::vector<std::string> columns;
    std::vector<std::pair<int, std::string>> rows;  // line, cells as written
    int bad_line = 0;
    std::string bad_reason;

    void fail(int at, const std::string& reason) {
        if (bad_line) return;  // the first fault is reported
        bad_line = at;
        bad_reason = reason;
    }
};

// Reads a table's header (`table`) or a row into `t`.
void read_table_line(Template& t, int number, const std::string& directive, const std::string& text) {
    if (directive == "table") {
        if (t.table_line)
            return t.fail(number,
                          "a second table in one case (the first at line " + std::to_string(t.table_line) + ")");
        t.table_line = number;
        for (const auto& name : pieces(text)) {
            if (!is_name_start(name[0]) || !std::all_of(name.begin(), name.end(), is_name_char))
                return t.fail(number, "not a column name: " + name);
            if (std::find(t.columns.begin(), t.columns.end(), name) != t.columns.end())
                return t.fail(number, "column " + name + " named twice");
            t.columns.push_back(name);
        }
        if (t.columns.empty()) t.fail(number, "table needs at least one column");
        return;
    }
    if (!t.table_line) return t.fail(number, "row before the case's table");
    t.rows.emplace_back(number, text);
}

// The names of the placeholders in `text`, read as `substitute` reads them.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '$') continue;
        if (text[i + 1] == '$') {
            ++i;
        } else if (is_name_start(text[i + 1])) {
            size_t end = i + 1;
            while (end < text.size() && is_name_char(text[end])) ++end;
            names.push_back(text.substr(i + 1, end - i - 1));
            i = end - 1;
        }
    }
    return names;
}

// Checks a template's placeholders and table: every placeholder names a column, every column is
// used by some step (a column no step reads would go unchecked), a table has rows.
void check_table(Template& t) {
    std::vector<std::string> used;
    for (const Step& s : t.steps) {
        for (auto& name : placeholders(s.text)) {
            if (std::find(t.columns.begin(), t.columns.end(), name) == t.columns.end())
                return t.fail(s.line, t.table_line ? "$" + name + " names no column of the table"
                                                   : "$" + name + " but the case has no table (write $$ for a $)");
            used.push_back(std::move(name));
        }
    }
    if (!t.table_line) return;
    for (const auto& name : t.columns)
        if (std::find(used.begin(), used.end(), name) == used.end())
            return t.fail(t.table_line, "column " + name + " is used by no step");
    if (t.rows.empty()) t.fail(t.table_line, "table without rows");
}

// The runnable case of template `t` with one row's cells (none without a table).
Case expand(const Template& t, const std::string& file, const std::string& stem, int row_line,
            const std::vector<std::string>& cells) {
    Case c;
    c.file = file;
    c.line = row_line ? row_line : t.line;
    c.name = test_name(stem, c.line);
    c.title = row_line ? t.title + " (row at line " + std::to_string(row_line) + ")" : t.title;
    c.bad_line = t.bad_line;
    c.bad_reason = t.bad_reason;
    if (!c.bad_line && row_line && cells.size() != t.columns.size()) {
        c.bad_line = row_line;
        c.bad_reason = "the row has " + std::to_string(cells.size()) + " cells for the table's " +
                       std::to_string(t.columns.size()) + " columns";
    }
    for (Step step : t.steps) {
        std::string reason;
        if (!c.bad_line) reason = substitute(step.text, t.columns, cells);
        try {
            if (reason.empty() && !c.bad_line) reason = parse_step(step);
        } catch (const json::parse_error& e) {
            reason = std::string("bad JSON: ") + e.what();
        }
        if (!reason.empty() && !c.bad_line) {
            c.bad_line = step.line;
            c.bad_reason = reason;
        }
        c.steps.push_back(std::move(step));
    }
    return c;
}

// Reads the case file text `in` (reported as `file`, tests named after `stem`) into cases: one
// a case, or one a row of a case's table. Faults stay with their case and fail it.
void read_cases(std::istream& in, const std::string& file, const std::string& stem, std::vector<Case>& cases) {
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
    std::vector<Template> templates;
    for (const auto& [number, line] : lines) {
        const size_t blank = std::find_if(line.begin(), line.end(), is_blank) - line.begin();
        Step step;
        step.line = number;
        step.directive = line.substr(0, blank);
        step.text = trim(line.substr(blank));
        if (step.directive == "case" || templates.empty()) {
            Template t;
            t.line = number;
            t.title = step.text;
            if (step.directive != "case") t.fail(number, "a case file starts with `case`");
            templates.push_back(std::move(t));
            if (step.directive == "case") continue;
        }
        Template& t = templates.back();
        if (step.directive == "table" || step.directive == "row")
            read_table_line(t, number, step.directive, step.text);
        else
            t.steps.push_back(std::move(step));
    }
    for (Template& t : templates) {
        check_table(t);
        if (t.rows.empty()) {
            cases.push_back(expand(t, file, stem, 0, {}));
            continue;
        }
        for (const auto& [row_line, row] : t.rows) cases.push_back(expand(t, file, stem, row_line, pieces(row)));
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
    for (const auto& f : files) {
        std::ifstream in(f);
        read_cases(in, f.string(), f.stem().string(), cases);
    }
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

// The reader itself: a table runs each row as its own case, and faults name their line.
std::vector<Case> read_text(const std::string& text) {
    std::istringstream in(text);
    std::vector<Case> cases;
    read_cases(in, "t.case", "t", cases);
    return cases;
}

TEST(CaseReader, a_table_runs_each_row_as_its_own_case_with_its_cells) {
    const auto cases = read_text(
        "case answers\n"
        "call addWord {\"english\": \"apple\"}\n"
        "call $key 1 $answer\n"
        "expect {\"quality\": $quality, \"price\": \"$$5\"}\n"
        "table key answer quality\n"
        "row review 3 1\n"
        "# a comment between rows\n"
        "row mmsReview\n"
        "    \"well familiar\" 3\n"
        "case next\n"
        "call stats\n");
    ASSERT_EQ(cases.size(), 3u);
    const struct {
        std::string name, key, args, expect;
    } want[] = {{"t_6", "review", "[1,3]", R"({"quality":1,"price":"$5"})"},
                {"t_8", "mmsReview", R"([1,"well familiar"])", R"({"quality":3,"price":"$5"})"}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(want[i].name);
        const Case& c = cases[i];
        EXPECT_EQ(c.name, want[i].name);
        EXPECT_EQ(c.bad_reason, "");
        ASSERT_EQ(c.steps.size(), 3u);
        EXPECT_EQ(c.steps[1].text, want[i].key);
        EXPECT_EQ(json(c.steps[1].values), json::parse(want[i].args));
        EXPECT_EQ(c.steps[2].values.at(0), json::parse(want[i].expect));
    }
    EXPECT_EQ(cases[2].name, "t_10");
    EXPECT_EQ(cases[2].bad_reason, "");
}

TEST(CaseReader, faults_of_a_table_fail_at_their_line) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } faults[] = {
        {"case a\ncall $key $answr\ntable key answer\nrow review 3\n", 2, "$answr names no column of the table"},
        {"case a\ncall $key $answer\ntable key answer\nrow review 3\nrow review\n", 5,
         "the row has 1 cells for the table's 2 columns"},
        {"case a\ncall $key $answer\ntable key answer\nrow review 3 4\n", 4,
         "the row has 3 cells for the table's 2 columns"},
        {"case a\ncall review $answer\ntable key answer\nrow review 3\n", 3, "column key is used by no step"},
        {"case a\ncall review $answer\ntable answer\n", 3, "table without rows"},
        {"case a\ncall review $answer\nrow 3\ntable answer\n", 3, "row before the case's table"},
        {"case a\ncall review $answer\ntable answer\nrow 3\ntable answer\n", 5,
         "a second table in one case (the first at line 3)"},
        {"case a\ncall review $answer\ntable answer answer\nrow 3 3\n", 3, "column answer named twice"},
        {"case a\ncall review 1\nexpect {\"price\": \"$5 $each\"}\n", 3,
         "$each but the case has no table (write $$ for a $)"},
        {"case a\ncall review $answer\ntable answer\nrow [3,\n", 2, "bad JSON"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.text);
        const auto cases = read_text(f.text);
        const auto bad = std::find_if(cases.begin(), cases.end(), [](const Case& c) { return c.bad_line != 0; });
        ASSERT_NE(bad, cases.end());
        EXPECT_EQ(bad->bad_line, f.line);
        EXPECT_EQ(bad->bad_reason.substr(0, std::string(f.reason).size()), f.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFile, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
