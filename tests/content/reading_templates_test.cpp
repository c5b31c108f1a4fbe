// Checks of data/reading_templates.json: the passage templates the reading generator embeds,
// per level, and the shared slot pools it fills them from.

#include "content_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Function-local static, so the file is read and parsed once, on first call, and every test shares
// it. Template::record and the pointers Filler hands out point into this object, which stays alive
// for the whole run.
const json& data() {
    static const json d = content::read_json(content::source_dir() / "data" / "reading_templates.json");
    return d;
}

// Expected data for one level. The title vectors are compared element by element with the JSON, so
// order counts. min_words and max_words are inclusive bounds on the word count of a passage filled
// with pick 0.
struct LevelRow {
    std::string level;
    std::vector<std::string> fixed_titles;
    std::vector<std::string> variable_titles;
    size_t min_words;
    size_t max_words;
};

// Titles in the order the generator's tables hold them, and the passage lengths per level.
const std::vector<LevelRow>& levels() {
    // all_templates walks levels in this row order. The fixed title lists hold 18 + 18 + 8 + 6 =
    // 50 titles, the total the first test asserts. Only the first cet4 fixed title carries a slot,
    // matching the one fixed template allowed variables. The empty gre variable list means
    // data()["variable"]["gre"] must exist and hold no templates.
    static const std::vector<LevelRow> table = {
        {"cet4",
         {"The Power of {habit_adj} Habits", "Why We Need Sleep", "The Importance of Exercise",
          "Learning a New Language", "How to Manage Stress", "The Value of Friendship",
          "The Internet and Modern Communication", "Healthy Eating Habits", "The First Moon Landing",
          "How Bicycles Changed the World", "The Secrets of Good Sleep", "The Story of Chocolate",
          "Volunteering and Community Service", "How to Stay Safe Online", "The Benefits of Walking",
          "The Four Seasons", "How to Make New Friends", "Cats vs Dogs as Pets"},
         {"The Power of {habit_type}", "Why We Need {thing}"},
         140,
         290},
        {"cet6",
         {"The Impact of Social Media on Society", "Climate Change and Its Effects", "The Rise of Online Education",
          "Artificial Intelligence in Daily Life", "The Psychology of Color", "The Gig Economy and Its Implications",
          "The Sharing Economy", "Mental Health Awareness", "The History of Democracy", "The Science of Earthquakes",
          "Ocean Plastic Pollution", "The Global Water Crisis", "Cryptocurrency and Blockchain Technology",
          "The Benefits of Bilingual Education", "The Psychology of First Impressions", "The Rise of Remote Work",
          "Understanding Emotional Intelligence", "Space Exploration and Its Benefits"},
         {"The Impact of {topic} on {area}", "{adj} Change and Its Effects"},
         180,
         320},
        {"ielts",
         {"Urbanization and Its Challenges", "The Science of Memory", "Global Food Security",
          "The Psychology of Decision Making", "Biodiversity and Conservation", "The Role of Technology in Education",
          "Cultural Globalization", "The Economics of Happiness"},
         {"The {adj} of {topic}"},
         220,
         340},
        {"gre",
         {"The Paradox of Choice", "Epigenetics: Beyond the Genetic Code", "The Economics of Behavioral Incentives",
          "Neuroplasticity and Lifelong Learning", "Game Theory and Strategic Decision Making",
          "The Sociology of Social Networks"},
         {},
         270,
         350},
    };
    return table;
}

// The shared pools, in table order; number_large is split at "; " because its values hold commas.
const std::vector<std::pair<std::string, std::string>>& pool_table() {
    // Each pool's values are written as one ", "-joined string and split when compared. A value
    // that itself contains ", " would come apart, so number_large uses "; " instead. There are 35
    // rows, the count the pool test asserts. Row order is irrelevant to the name check, which
    // compares sets, but each value list is compared in order.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"name",
         "Tom, Lisa, Jack, Anna, David, Emma, Mike, Sophie, John, Kate, Alex, Mary, Peter, Lucy, Ben, Lily, "
         "Sam, Amy, James, Grace, Sarah, Daniel, Helen, Kevin, Nancy, Eric, Diana, Frank, Wendy, Oscar"},
        {"name_2",
         "his friend, her brother, his sister, her colleague, his neighbor, her cousin, their teacher, "
         "his classmate"},
        {"place",
         "the park, school, the library, the office, the gym, a café, a nearby town, the countryside, "
         "the beach, a small village, the city center, the garden, the museum, the stadium, the market, "
         "the square, the harbor, the forest"},
        {"place_building",
         "a new library, a community center, a sports complex, a shopping mall, a hospital, a school"},
        {"place_store", "the supermarket, the bookstore, the clothing store, the grocery store, the electronics store"},
        {"number_short", "7, 10, 14, 21, 30, 15, 28, 60"},
        {"number_medium", "50, 100, 200, 300, 500, 150, 250, 400"},
        {"number_large", "1,000; 2,000; 5,000; 10,000; 50,000; 100,000"},
        {"percent", "20%, 30%, 40%, 50%, 60%, 25%, 35%, 45%, 70%"},
        {"percent_low", "5%, 8%, 10%, 12%, 15%, 18%"},
        {"hours", "2, 3, 4, 5, 6, 8"},
        {"minutes", "5, 10, 15, 20, 30, 45"},
        {"days", "5, 7, 10, 14, 21, 30, 3, 60"},
        {"weeks", "2, 3, 4, 6, 8, 12"},
        {"months", "3, 6, 9, 12, 18"},
        {"job",
         "teacher, engineer, doctor, writer, designer, manager, nurse, lawyer, artist, scientist, journalist, "
         "chef, musician, architect"},
        {"country",
         "China, Japan, France, Canada, Australia, Germany, Brazil, India, South Korea, Italy, Spain, "
         "the UK, Mexico, Egypt"},
        {"country_adj", "Chinese, Japanese, French, Canadian, Australian, German, Brazilian, Indian"},
        {"city",
         "Shanghai, Tokyo, Paris, Toronto, Sydney, Berlin, London, New York, Seoul, Rome, Barcelona, Mumbai, "
         "Bangkok, Dubai"},
        {"food", "rice, bread, noodles, soup, salad, fish, chicken, vegetables, fruit, tofu, eggs, potatoes"},
        {"food_dish", "mapo tofu, fried rice, noodle soup, dumplings, curry, pizza, stir-fry"},
        {"hobby",
         "reading, swimming, running, drawing, cooking, gardening, cycling, hiking, photography, dancing, "
         "yoga, playing chess, writing"},
        {"feeling", "happy, proud, excited, grateful, confident, satisfied, inspired"},
        {"year", "2019, 2020, 2021, 2022, 2023, 2024, 2025"},
        {"subject", "math, English, history, science, music, art, physics, biology, geography"},
        {"animal", "dogs, cats, birds, rabbits, fish, horses, turtles, hamsters"},
        {"season", "spring, summer, autumn, winter"},
        {"weather", "sunny, rainy, cloudy, windy, snowy, warm, cool"},
        {"color", "red, blue, green, yellow, white, black, purple, orange"},
        {"time_day", "in the morning, in the afternoon, in the evening, at noon, at night"},
        {"frequency", "every day, twice a week, three times a week, every weekend, once a month"},
        {"family", "parent, brother, sister, cousin, aunt, uncle, grandparent"},
        {"transport", "bus, subway, bike, train, taxi, car"},
        {"drink", "water, tea, coffee, juice, milk"},
        {"skill", "time management, communication, leadership, problem-solving, teamwork, creative thinking"},
    };
    return table;
}

// Splits at every occurrence of sep. The result always holds at least one element: split("", ", ")
// gives {""}, split("a, ", ", ") gives {"a", ""}, and split("a, b", ", ") gives {"a", "b"}.
// Callers pass ", ", "; " or "\n\n".
std::vector<std::string> split(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

// record points into the static data() document, so it stays valid after all_templates returns.
// index is the position in data()[table][level]. label() builds trace text such as "fixed/cet4[0]
// The Power of {habit_adj} Habits" for SCOPED_TRACE.
struct Template {
    std::string table;  // "fixed" or "variable"
    std::string level;
    size_t index;
    const json* record;
    std::string label() const {
        return table + "/" + level + "[" + std::to_string(index) + "] " + (*record)["title"].get<std::string>();
    }
};

// Yields every fixed template level by level in levels() order, then every variable template in
// the same order. The addresses taken here are only stable because data() is a static that is
// never modified.
std::vector<Template> all_templates() {
    std::vector<Template> out;
    for (const char* table : {"fixed", "variable"})
        for (const auto& row : levels()) {
            const json& list = data()[table][row.level];
            for (size_t i = 0; i < list.size(); ++i) out.push_back({table, row.level, i, &list[i]});
        }
    return out;
}

// Linear search over the four rows. A level not listed in levels() throws, which ends the calling
// test with an exception instead of a bound check.
const LevelRow& level_row(const std::string& level) {
    for (const auto& row : levels())
        if (row.level == level) return row;
    throw std::runtime_error("unknown level " + level);
}

// Every text of a template that the generator fills: title, content, each question, option and answer.
std::vector<std::string> filled_fields(const json& t) {
    // Order is title, content, then for each question: its text, its options, and its answer. The
    // answer text therefore appears twice, once among the options and once on its own. Vocabulary
    // and meanings are not included, so the brace and fill checks never look at them.
    std::vector<std::string> out{t["title"].get<std::string>(), t["content"].get<std::string>()};
    for (const auto& q : t["questions"]) {
        out.push_back(q["question"].get<std::string>());
        for (const auto& o : q["options"]) out.push_back(o.get<std::string>());
        out.push_back(q["answer"].get<std::string>());
    }
    return out;
}

// Counts only braces around letters, digits and underscores, so "{}" or "{ x }" are not slots
// here. The set removes repeats: "{num_days} or {num_days}" gives {"num_days"}. The regex is
// static so it is compiled once.
std::set<std::string> slot_names(const std::string& text) {
    static const std::regex slot(R"(\{([A-Za-z0-9_]+)\})");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), slot); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

// Fills slots as the generator does, but deterministically: every slot takes value number `pick`
// (modulo the list's size) from the template's own variables, else from the shared pool of that
// name. Values are filled recursively; a slot leading back to itself stays as written.
class Filler {
public:
    // Keeps a reference to record, which must outlive the Filler; the tests pass records from the
    // static data(). One pick_ serves every slot and every fill call, so an option and the answer
    // that repeat the same slot receive the same value.
    Filler(const json& record, size_t pick) : record_(record), pick_(pick) {}

    std::string fill(const std::string& text) {
        std::set<std::string> active;
        return expand(text, active);
    }

private:
    // A template's own variables shadow a shared pool of the same name. Both pointers lead into
    // data() or its records, and nullptr means the name is known to neither.
    const json* values_for(const std::string& name) const {
        if (record_.contains("variables") && record_["variables"].contains(name)) return &record_["variables"][name];
        if (data()["pools"].contains(name)) return &data()["pools"][name];
        return nullptr;
    }

    // Scans by hand rather than with the slot regex: on '{' it takes everything up to the next '}'
    // as the name. If the name is empty, unknown, has an empty list, or is already being expanded,
    // only the '{' is copied and scanning continues one character later. The rest of that text,
    // including the '}', then passes through literally, which the brace check in the fill test
    // reports.
    std::string expand(const std::string& text, std::set<std::string>& active) {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            if (text[i] == '{') {
                size_t close = text.find('}', i);
                if (close != std::string::npos) {
                    std::string name = text.substr(i + 1, close - i - 1);
                    const json* values = values_for(name);
                    // active holds the names on the current recursion path only. A name is
                    // inserted before its value is expanded and erased afterwards, so "{x} {x}"
                    // fills both, while a value of x containing "{x}" keeps that inner slot as
                    // written.
                    if (!name.empty() && values && !values->empty() && !active.count(name)) {
                        active.insert(name);
                        // Index is pick_ modulo the list size: with pick 7 and values ["2", "3",
                        // "5"] the index is 1, giving "3". Nested slots inside the chosen value
                        // are expanded with the same pick.
                        out += expand((*values)[pick_ % values->size()].get<std::string>(), active);
                        active.erase(name);
                        i = close + 1;
                        continue;
                    }
                }
            }
            out += text[i++];
        }
        return out;
    }

    const json& record_;
    size_t pick_;
};

// The few ECDICT rows the vocabulary lists name, keyed by lower-cased headword.
std::map<std::string, content::DictEntry> dictionary_rows(const std::set<std::string>& words) {
    // Binary mode keeps any '\r' of CRLF lines, which is removed by hand below. The first getline
    // drops the CSV header row.
    std::ifstream in(content::ecdict_dir() / "ecdict.csv", std::ios::binary);
    if (!in) throw std::runtime_error("cannot open ecdict.csv in " + content::ecdict_dir().string());
    std::map<std::string, content::DictEntry> out;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // Quick filter: only the text before the first comma is lower-cased and looked up, so only
        // rows for requested words reach the full CSV parse.
        size_t comma = line.find(',');
        std::string head = content::ascii_lower(line.substr(0, comma));
        if (!words.count(head)) continue;
        // Stripped before splitting so the last column, which can be column 10, exchange, does not
        // end in '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto c = content::split_csv_line(line);
        // Rows with fewer than 11 columns have no exchange column and are skipped. Keys are
        // lower-cased while e.word keeps its case. If several rows lower-case to the same key, the
        // last one read wins.
        if (c.size() < 11) continue;
        content::DictEntry e;
        e.word = c[0];
        e.exchange = c[10];
        out[head] = std::move(e);
    }
    return out;
}

// Both tables must list each level's titles in exactly the expected order. Both must also have
// exactly as many level keys as levels() has rows, so an extra level in the JSON fails too.
// ASSERT_TRUE on a missing level ends the test before indexing it.
TEST(ReadingTemplateTables, titles_and_counts_per_level) {
    ASSERT_TRUE(data().is_object());
    size_t fixed_total = 0;
    for (const auto& row : levels()) {
        SCOPED_TRACE(row.level);
        for (const auto& [table, expected] :
             {std::pair{"fixed", row.fixed_titles}, std::pair{"variable", row.variable_titles}}) {
            ASSERT_TRUE(data()[table].contains(row.level)) << table;
            std::vector<std::string> titles;
            for (const auto& t : data()[table][row.level]) titles.push_back(t["title"].get<std::string>());
            EXPECT_EQ(titles, expected) << table;
        }
        // With the title vectors matching, this sum is 18 + 18 + 8 + 6, so the 50 checked below
        // agrees with the table above.
        fixed_total += data()["fixed"][row.level].size();
    }
    EXPECT_EQ(fixed_total, 50u);
    EXPECT_EQ(data()["fixed"].size(), levels().size());
    EXPECT_EQ(data()["variable"].size(), levels().size());
}

// Pins the one fixed template with variables word for word. Its content has four paragraphs joined
// by "\n\n", and its slots stay unfilled in the stored text.
TEST(ReadingTemplateTables, first_cet4_template_reads_as_written) {
    const json& t = data()["fixed"]["cet4"].at(0);
    const std::string expected_content =
        "Many people want to improve {life_target}, but they don't know where to start. The secret is not "
        "about making big changes overnight. It is about building small, positive habits that you can do every day."
        "\n\n"
        "Many people give up on a new habit after only a few days. Try to keep it up for at least {num_days} days "
        "before you decide whether it works. At first, it may feel difficult. "
        "You may want to give up. But if you keep going, the new behavior will become automatic."
        "\n\n"
        "For example, if you want to {goal_a}, start with just one page a day. If you want to {goal_b}, try a "
        "{num_min}-minute walk. These small steps may not seem like much, but over time they add up to big results."
        "\n\n"
        "The key is to be consistent. Even on days when you don't feel motivated, doing just a little bit is better "
        "than doing nothing. Remember: small daily actions lead to great achievements.";
    EXPECT_EQ(t["content"].get<std::string>(), expected_content);

    // answer is an index into options. The stored answer must equal the option text at that index,
    // slots and all: "Small daily habits can improve {life_target}", "At least {num_days} days"
    // and "Try a {num_min}-minute walk".
    struct Question {
        std::string text;
        std::vector<std::string> options;
        size_t answer;
    };
    const std::vector<Question> questions = {
        {"What is the main idea of this passage?",
         {"Big changes happen overnight", "Small daily habits can improve {life_target}",
          "Every habit takes exactly {num_days} days to form", "Exercise is the most important habit"},
         1},
        {"According to the passage, how long should you keep up a new habit before deciding whether it works?",
         {"At least {wrong_days_a} days", "At least {wrong_days_b} days", "At least {num_days} days",
          "At least {wrong_days_c} days"},
         2},
        {"What does the writer suggest for someone who wants to {goal_b}?",
         {"Do it only on weekends", "Join a gym", "Try a {num_min}-minute walk", "Run for an hour every day"},
         2},
    };
    ASSERT_EQ(t["questions"].size(), questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        const json& q = t["questions"][i];
        EXPECT_EQ(q["question"].get<std::string>(), questions[i].text);
        EXPECT_EQ(q["options"].get<std::vector<std::string>>(), questions[i].options);
        EXPECT_EQ(q["answer"].get<std::string>(), questions[i].options[questions[i].answer]);
    }

    EXPECT_EQ(t["vocabulary"].get<std::vector<std::string>>(),
              (std::vector<std::string>{"habit", "improve", "positive", "automatic", "consistent", "motivated",
                                        "achievement"}));

    // Values are written ", "-joined and split for comparison.
    const std::map<std::string, std::string> variables = {
        {"habit_adj", "Daily, Morning, Healthy, Study, Fitness, Positive"},
        {"life_target", "their lives, their health, their grades, their fitness, their career"},
        {"goal_a", "read more books, learn a new skill, eat healthier, save money, write more"},
        {"goal_b", "exercise, study regularly, meditate, practice English, organize your desk"},
        {"num_days", "21, 30, 28, 40"},
        {"num_min", "5, 10, 15, 20"},
        {"wrong_days_a", "2, 3, 5"},
        {"wrong_days_b", "7, 10, 14"},
        {"wrong_days_c", "90, 100, 120"},
    };
    ASSERT_TRUE(t.contains("variables"));
    // The size check catches extra variable names; the loop only looks up expected ones.
    EXPECT_EQ(t["variables"].size(), variables.size());
    for (const auto& [name, values] : variables)
        EXPECT_EQ(t["variables"].value(name, json::array()).get<std::vector<std::string>>(), split(values, ", "))
            << name;
}

// The generator uses a fixed template without variables unchanged, so such a template must hold
// no slot at all; only the first cet4 template carries variables.
TEST(ReadingTemplateTables, variables_only_where_the_generator_fills_them) {
    for (const auto& t : all_templates()) {
        SCOPED_TRACE(t.label());
        const json& r = *t.record;
        // Only variable templates and fixed cet4 index 0 may carry variables. Either direction
        // fails: a template that lacks variables it should have, or one that has variables it
        // should not.
        bool expect_variables = t.table == "variable" || (t.level == "cet4" && t.index == 0);
        EXPECT_EQ(r.contains("variables"), expect_variables);
        if (r.contains("variables")) {
            // Every variables object must be non-empty, every list non-empty, and no value empty
            // or repeated within its list. An empty list would also leave its slot unfilled by
            // Filler.
            EXPECT_FALSE(r["variables"].empty());
            for (const auto& [name, values] : r["variables"].items()) {
                EXPECT_FALSE(values.empty()) << name;
                std::set<std::string> distinct;
                for (const auto& v : values) {
                    EXPECT_FALSE(v.get<std::string>().empty()) << name;
                    EXPECT_TRUE(distinct.insert(v.get<std::string>()).second) << name << " repeats " << v;
                }
            }
        } else {
            // Checks any brace, not just well-formed slots, in every filled field of a template
            // without variables.
            for (const auto& field : filled_fields(r)) {
                EXPECT_EQ(field.find('{'), std::string::npos) << field;
                EXPECT_EQ(field.find('}'), std::string::npos) << field;
            }
        }
    }
}

TEST(ReadingTemplatePools, the_shared_pools_hold_exactly_the_listed_values) {
    // Checks the pool names three ways: their count is exactly 35, they form the same set as
    // pool_table regardless of order, and each pool's values match in order.
    const json& pools = data()["pools"];
    std::vector<std::string> names;
    for (const auto& [name, values] : pools.items()) names.push_back(name);
    std::vector<std::string> expected_names;
    for (const auto& [name, values] : pool_table()) expected_names.push_back(name);
    EXPECT_EQ(names.size(), 35u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              std::set<std::string>(expected_names.begin(), expected_names.end()));
    for (const auto& [name, values] : pool_table()) {
        // Already implied by the set comparison, but stops this test before operator[] would be
        // used on a missing pool.
        ASSERT_TRUE(pools.contains(name)) << name;
        EXPECT_EQ(pools[name].get<std::vector<std::string>>(), split(values, name == "number_large" ? "; " : ", "))
            << name;
    }
}

// Checks run on the stored text, slots unfilled. ASSERT_EQ returns from the whole test body, so
// one template with a wrong count leaves all later templates unchecked.
TEST(ReadingTemplateQuestions, three_questions_of_four_distinct_options_and_one_answer) {
    for (const auto& t : all_templates()) {
        SCOPED_TRACE(t.label());
        const json& qs = (*t.record)["questions"];
        ASSERT_EQ(qs.size(), 3u);
        for (const auto& q : qs) {
            const auto text = q["question"].get<std::string>();
            const auto options = q["options"].get<std::vector<std::string>>();
            const auto answer = q["answer"].get<std::string>();
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '?') << text;
            ASSERT_EQ(options.size(), 4u) << text;
            std::set<std::string> distinct;
            for (const auto& o : options) {
                EXPECT_FALSE(o.empty()) << text;
                // Options must differ even ignoring ASCII case. The answer count, however, is an
                // exact match, so an answer differing from its option only in case counts zero and
                // fails.
                EXPECT_TRUE(distinct.insert(content::ascii_lower(o)).second) << text << ": repeated option " << o;
            }
            EXPECT_EQ(std::count(options.begin(), options.end(), answer), 1) << text << ": answer " << answer;
        }
    }
}

// A learner must not be able to score by always picking the same letter.
TEST(ReadingTemplateQuestions, correct_answers_are_spread_over_the_four_positions) {
    // Each answer is counted at the position of its first matching option. Assuming 55 templates
    // (50 fixed, 5 variable) with three questions each, total is 165. The 15% to 35% bounds then
    // allow between 25 and 57 answers per letter.
    std::vector<size_t> per_position(4, 0);
    size_t total = 0;
    for (const auto& t : all_templates())
        for (const auto& q : (*t.record)["questions"]) {
            const auto options = q["options"].get<std::vector<std::string>>();
            auto at = std::find(options.begin(), options.end(), q["answer"].get<std::string>());
            if (at == options.end()) continue;  // reported by the test above
            ++per_position[static_cast<size_t>(at - options.begin())];
            ++total;
        }
    ASSERT_GT(total, 0u);
    for (size_t p = 0; p < 4; ++p) {
        double share = static_cast<double>(per_position[p]) / static_cast<double>(total);
        EXPECT_GE(share, 0.15) << "option " << char('A' + p);
        EXPECT_LE(share, 0.35) << "option " << char('A' + p);
    }
}

// Writers tend to make the right option the longest, most careful one; when that holds for most
// questions, the length gives the answer away.
TEST(ReadingTemplateQuestions, answer_is_not_given_away_by_being_the_longest_option) {
    // A question counts only when its answer is strictly longer, in bytes, than every other
    // option; a tie with another option does not count.
    size_t longest = 0, total = 0;
    for (const auto& t : all_templates())
        for (const auto& q : (*t.record)["questions"]) {
            const std::string answer = q["answer"].get<std::string>();
            const auto options = q["options"].get<std::vector<std::string>>();
            longest += std::all_of(options.begin(), options.end(),
                                   [&](const std::string& o) { return o == answer || o.size() < answer.size(); });
            ++total;
        }
    // Integer form of "at most 35%", avoiding floating point: with 165 questions at most 57 may
    // count.
    EXPECT_LE(longest * 100, total * 35) << longest << " of " << total << " answers are the longest option";
}

TEST(ReadingTemplateText, passages_have_the_level_length_and_clean_paragraphs) {
    for (const auto& t : all_templates()) {
        SCOPED_TRACE(t.label());
        const json& r = *t.record;
        const auto& row = level_row(t.level);
        // Length is measured after filling with pick 0, so each slot counts as the first value of
        // its list, for example {num_days} as "21" in the first cet4 template.
        std::string text = Filler(r, 0).fill(r["content"].get<std::string>());
        size_t words = content::word_count(text);
        EXPECT_GE(words, row.min_words);
        EXPECT_LE(words, row.max_words);

        // Paragraph checks run on the raw content. Separators must be exactly "\n\n": a third
        // newline leaves a paragraph starting with '\n', and a leading or doubled separator leaves
        // an empty paragraph.
        auto paragraphs = split(r["content"].get<std::string>(), "\n\n");
        EXPECT_GE(paragraphs.size(), 3u);
        for (const auto& p : paragraphs) {
            EXPECT_FALSE(p.empty());
            EXPECT_EQ(p.find('\n'), std::string::npos) << "stray line break in: " << p.substr(0, 60);
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(p.front())) ||
                         std::isspace(static_cast<unsigned char>(p.back())))
                << p.substr(0, 60);
        }
        // Applied to the raw, unfilled fields, so text coming from variable values and pools is
        // not covered by these three checks.
        for (const auto& field : filled_fields(r)) {
            EXPECT_FALSE(content::has_cjk(field)) << field.substr(0, 60);
            EXPECT_EQ(field.find("  "), std::string::npos) << field.substr(0, 60);
            EXPECT_EQ(field.find('\t'), std::string::npos) << field.substr(0, 60);
        }
    }
}

// Each key word must be one the learner actually meets in the passage (in any inflected form),
// and carry a Chinese gloss written as "pos. 释义；释义".
TEST(ReadingTemplateVocabulary, key_words_occur_in_the_passage_and_carry_a_gloss) {
    // All templates' words are collected first so the dictionary file is scanned only once for the
    // union of their lower-cased forms.
    std::set<std::string> words;
    for (const auto& t : all_templates())
        for (const auto& v : (*t.record)["vocabulary"]) words.insert(content::ascii_lower(v.get<std::string>()));
    const auto dict = dictionary_rows(words);
    // Accepts only a part of speech from this list, then ". ", then a non-space character, for
    // example "adj. " followed by the gloss.
    static const std::regex gloss(R"(^(n|v|adj|adv|prep|conj|pron)\. \S.*$)");

    for (const auto& t : all_templates()) {
        SCOPED_TRACE(t.label());
        const json& r = *t.record;
        const auto vocabulary = r["vocabulary"].get<std::vector<std::string>>();
        // Each template must list between 7 and 13 key words, and meanings must hold one entry per
        // word.
        EXPECT_GE(vocabulary.size(), 7u);
        EXPECT_LE(vocabulary.size(), 13u);

        // Occurrence is checked in the text filled with pick 0, the same text the length check
        // counts.
        std::string text = Filler(r, 0).fill(r["content"].get<std::string>());
        auto token_list = content::word_tokens(text);
        std::set<std::string> tokens(token_list.begin(), token_list.end());

        ASSERT_TRUE(r.contains("meanings"));
        EXPECT_EQ(r["meanings"].size(), vocabulary.size());
        std::set<std::string> distinct;
        for (const auto& word : vocabulary) {
            std::string key = content::ascii_lower(word);
            EXPECT_TRUE(distinct.insert(key).second) << "repeated " << word;
            auto row = dict.find(key);
            // Every entry, including a multi-word one, must be a dictionary headword.
            EXPECT_NE(row, dict.end()) << word << " is no dictionary headword";
            // A phrase is searched as a whole in the filled text. A single word matches when any
            // form from its dictionary row is among the passage tokens; without a row, only the
            // lower-cased word itself is tried.
            if (word.find(' ') != std::string::npos) {
                EXPECT_TRUE(content::contains_whole(text, word)) << word << " not in the passage";
            } else {
                std::set<std::string> forms =
                    row != dict.end() ? content::word_forms(row->second) : std::set<std::string>{key};
                bool found =
                    std::any_of(forms.begin(), forms.end(), [&](const std::string& f) { return tokens.count(f) > 0; });
                EXPECT_TRUE(found) << word << " not in the passage";
            }
            // A missing meaning becomes an empty string, which then fails the CJK and gloss checks
            // instead of throwing.
            std::string meaning = r["meanings"].value(word, std::string());
            EXPECT_TRUE(content::has_cjk(meaning)) << word << ": " << meaning;
            EXPECT_TRUE(std::regex_match(meaning, gloss)) << word << ": " << meaning;
            EXPECT_EQ(meaning.find(';'), std::string::npos)
                << word << ": senses are separated by a full-width semicolon";
        }
    }
}

// Fills every template with several different value choices: each slot must find a value, no
// brace may remain, and the answer must still be one of the options. Variable templates are
// filled at random, so their options must also stay distinct whatever values are drawn.
TEST(ReadingTemplateFill, every_slot_is_filled_and_answers_stay_consistent) {
    for (const auto& t : all_templates()) {
        SCOPED_TRACE(t.label());
        const json& r = *t.record;

        // Collects slot names from every filled field and from inside each variable value, since
        // values may nest further slots that Filler expands.
        std::set<std::string> used;
        for (const auto& field : filled_fields(r))
            for (const auto& name : slot_names(field)) used.insert(name);
        if (r.contains("variables")) {
            for (const auto& [name, values] : r["variables"].items())
                for (const auto& v : values)
                    for (const auto& inner : slot_names(v.get<std::string>())) used.insert(inner);
        }
        for (const auto& name : used) {
            // Requires only that the name exists somewhere. An empty list there is caught later,
            // when Filler leaves the brace in place.
            EXPECT_TRUE((r.contains("variables") && r["variables"].contains(name)) || data()["pools"].contains(name))
                << "slot {" << name << "} has no values";
        }
        if (r.contains("variables")) {
            for (const auto& [name, values] : r["variables"].items()) {
                // A variable that no field or other value refers to fails, so unused value lists
                // cannot build up.
                EXPECT_TRUE(used.count(name)) << "variable " << name << " is never used";
            }
        }

        // Eight picks cycle through short lists completely: a three-value list sees indices 0, 1,
        // 2, 0, 1, 2, 0, 1. Longer pools such as name, with 30 values, are only tried at their
        // first eight.
        for (size_t pick = 0; pick < 8; ++pick) {
            Filler filler(r, pick);
            for (const auto& field : filled_fields(r)) {
                std::string filled = filler.fill(field);
                EXPECT_EQ(filled.find_first_of("{}"), std::string::npos)
                    << "pick " << pick << ": " << filled.substr(0, 80);
            }
            for (const auto& q : r["questions"]) {
                std::vector<std::string> options;
                // Options and answer go through the same Filler, so equal slot names give equal
                // values and an answer that matches its option unfilled still matches after
                // filling.
                for (const auto& o : q["options"]) options.push_back(filler.fill(o.get<std::string>()));
                std::string answer = filler.fill(q["answer"].get<std::string>());
                EXPECT_NE(std::find(options.begin(), options.end(), answer), options.end()) << "pick " << pick;
                // Distinct filled options are required of every pick for variable templates, but
                // only of the pick-0 filling for fixed ones.
                if (t.table == "variable" || pick == 0) {
                    std::set<std::string> distinct(options.begin(), options.end());
                    EXPECT_EQ(distinct.size(), options.size()) << "pick " << pick << ": " << q["question"];
                }
            }
        }
    }
}

}  // namespace
