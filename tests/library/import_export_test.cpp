// Word import and export: the CSV reader on what learners bring, the Anki field cleaner, the
// import step's counts, the round trips, and the readers fuzzed with mutated real files.

#include "core/library/import_export.h"
#include "core/base/base64.h"
#include "core/base/error.h"
#include "core/store/backups.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

using core::json;
using testing_support::CoreFixture;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Returns the chosen columns of every word ordered by english, so two libraries compare equal
// whatever order the words went in; the columns text is pasted into the SQL unchanged.
json words_of(core::Store& store, const char* columns) {
    json out = json::array();
    for (auto& r : store.query(std::string("SELECT ") + columns + " FROM words ORDER BY english")) out.push_back(r);
    return out;
}

// The nine stored text columns; the CSV export carries only the first seven of them.
const char* const kAllFields = "english, chinese, phonetic, part_of_speech, example_en, example_cn, level, tags, notes";

// A library with the awkward values: quotes, commas, a line feed, markup, a tab, Chinese.
void awkward_library(CoreFixture& f) {
    json words = json::array({
        {{"english", "apple"},
         {"chinese", "苹果, 苹果树"},
         {"phonetic", "/ˈæpəl/"},
         {"part_of_speech", "n."},
         {"example_en", "An \"apple\" a day."},
         {"example_cn", "一天一个苹果。"},
         {"level", "cet4"},
         {"tags", "fruit"},
         {"notes", "first\nsecond"}},
        {{"english", "pear"}, {"chinese", "梨"}, {"level", "gaokao"}},
        {{"english", "plum"}, {"chinese", "李子\n梅"}, {"example_en", "a\tb"}},
    });
    // The second argument is the level for words that bring none; pear keeps its own gaokao.
    f.call("importJson", json::array({words.dump(), "custom"}));
}

}  // namespace

TEST(ImportExport, csv_records_read_what_learners_bring) {
    struct Case {
        const char* name;
        std::string text;
        Records expected;
    };
    const Case cases[] = {
        {"byte-order mark and CR LF",
         "\xEF\xBB\xBF"
         "english,chinese\r\napple,苹果\r\n",
         {{"english", "chinese"}, {"apple", "苹果"}}},
        {"quoted comma, quote and line feed",
         "\"a,b\",\"say \"\"hi\"\"\",\"one\ntwo\"\n",
         {{"a,b", "say \"hi\"", "one\ntwo"}}},
        {"quoted CR LF inside becomes a line feed", "\"one\r\ntwo\",x\r\n", {{"one\ntwo", "x"}}},
        {"empty and blank lines", "\n\napple\n   \n\r\npear\n", {{"apple"}, {"pear"}}},
        {"fields trimmed, quote opening mid-field", "  ap\"p,l\"e  , b ", {{"app,le", "b"}}},
        {"a quote never closed is read as one line", "\"apple,苹果\npear,梨\n", {{"apple,苹果"}, {"pear", "梨"}}},
        {"empty fields", ",,\n", {{"", "", ""}}},
        {"nothing", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text gives no records at all, not one empty record.
        EXPECT_EQ(core::csvRecords(c.text), c.expected);
    }
}

TEST(ImportExport, anki_fields_are_cleaned) {
    const std::pair<std::string, std::string> cases[] = {
        {"line one<br />line <b>two</b>", "line one<br>line two"},
        {"a<BR>b<br/>c<Br  />d", "a<br>b<br>c<br>d"},
        {"x\ty\r\nz\nw", "x y<br>z<br>w"},
        {"  <i>tag</i> 3 < 4  ", "tag 3 < 4"},
        {"", ""},
    };
    // Each spelling of br becomes "<br>", other tags are removed, a tab becomes a space, CR LF and
    // LF become "<br>", outer spaces are trimmed, and a "<" that starts no tag is kept.
    for (const auto& [in, out] : cases) EXPECT_EQ(core::cleanAnkiField(in), out) << in;
}

TEST(ImportExport, import_counts_added_present_and_unreadable) {
    CoreFixture f;
    // Puts apple in the library first, so the second import's Apple row is a duplicate.
    f.call("importCsv", json::array({"apple", "custom"}));
    json r =
        f.call("importCsv",
               json::array({"level,Translation,Word\ncet6,苹果,Apple\ncet6,梨, pear \n,空,\ngre,梨,PEAR\n", "mine"}));
    // Columns are matched by header in any order: Apple is already present, so skipped; " pear "
    // is trimmed and lowercased, so added; the row with no word is unreadable; PEAR repeats the
    // pear just added, so skipped.
    EXPECT_EQ(r, json({{"success", true}, {"count", 1}, {"skipped", 2}, {"unreadable", 1}}));
    // The skipped Apple row leaves apple's empty chinese and custom level as they were.
    EXPECT_EQ(words_of(f.core->store(), "english, chinese, level"),
              json::parse(R"([{"english":"apple","chinese":"","level":"custom"},
                              {"english":"pear","chinese":"梨","level":"cet6"}])"));
    // Every added word has its review row.
    EXPECT_EQ(f.core->store().query("SELECT word_id FROM reviews").size(), 2u);
}

TEST(ImportExport, json_and_tsv_readers) {
    CoreFixture f;
    // kiwi comes from "word" past a blank "english", its chinese from the number in "zh", fig from
    // "en"; the bare 3 is unreadable, and the empty level argument gives custom.
    json r =
        f.call("importJson", json::array({R"({"words":[{"english":" ","word":"Kiwi","zh":1},3,{"en":"fig"}]})", ""}));
    EXPECT_EQ(r["count"], 2);
    EXPECT_EQ(r["unreadable"], 1);
    EXPECT_EQ(
        words_of(f.core->store(), "english, chinese, level"),
        json::parse(
            R"([{"english":"fig","chinese":"","level":"custom"},{"english":"kiwi","chinese":"1","level":"custom"}])"));
    // A list with no entries imports nothing and is not an error.
    EXPECT_EQ(f.call("importJson", json::array({R"({"list":[]})", "custom"}))["count"], 0);

    // Text that is not JSON is refused before anything changes, the automatic backups included.
    const auto backups = f.stored(core::kAutoBackupsKey);
    // Broken JSON throws core::Error, and the check after it shows the stored backups did not
    // change.
    EXPECT_THROW(f.call("importJson", json::array({"[{\"english\":", "custom"})), core::Error);
    EXPECT_EQ(f.stored(core::kAutoBackupsKey), backups);

    // grape and melon are added; of the two blank-looking lines between them one is counted
    // unreadable, and grape's second field is cleaned as an Anki field.
    r = f.call("importAnkiTsv", json::array({"grape\t葡萄<br/>提子\t\tn.\r\n\n   \nmelon", "anki"}));
    EXPECT_EQ(r["count"], 2);
    EXPECT_EQ(r["unreadable"], 1);
    EXPECT_EQ(f.core->store().query("SELECT chinese, level FROM words WHERE english = 'grape'")[0],
              json({{"chinese", "葡萄<br>提子"}, {"level", "anki"}}));
}

TEST(ImportExport, round_trips_keep_the_words) {
    CoreFixture f;
    awkward_library(f);
    const json all = words_of(f.core->store(), kAllFields);
    ASSERT_EQ(all.size(), 3u);

    // JSON: export, reset, import back: the same words with the same fields.
    const std::string exported = f.call("exportJson")["json"];
    EXPECT_EQ(f.call("exportJson")["count"], 3);
    f.core->store().run("DELETE FROM words");
    EXPECT_EQ(f.call("importJson", json::array({exported, "custom"}))["count"], 3);
    EXPECT_EQ(words_of(f.core->store(), kAllFields), all);

    // CSV into a fresh library: the seven columns, line feeds inside values included.
    const std::string csv = f.call("exportCsv")["csv"];
    // Importing the export back into the same library adds nothing, as every word is already
    // present.
    EXPECT_EQ(f.call("importCsv", json::array({csv, "custom"}))["count"], 0);
    CoreFixture g;
    // Levels come from the CSV's level column, not from "other", since the seven columns match.
    EXPECT_EQ(g.call("importCsv", json::array({csv, "other"}))["count"], 3);
    const char* seven = "english, chinese, phonetic, part_of_speech, example_en, example_cn, level";
    // tags and notes are left out because the CSV export does not carry them.
    EXPECT_EQ(words_of(g.core->store(), seven), words_of(f.core->store(), seven));

    // Anki TSV into a fresh library: the six cleaned fields.
    json tsv = f.call("exportAnkiTsv");
    EXPECT_EQ(tsv["count"], 3);
    CoreFixture h;
    EXPECT_EQ(h.call("importAnkiTsv", json::array({tsv["tsv"], "anki"}))["count"], 3);
    // Exporting the imported TSV gives the same text, so cleaning already-cleaned fields changes
    // nothing.
    EXPECT_EQ(h.call("exportAnkiTsv")["tsv"], tsv["tsv"]);
    // plum's line feed is stored as "<br>" after the TSV trip.
    EXPECT_EQ(h.core->store().query("SELECT chinese FROM words WHERE english = 'plum'")[0]["chinese"], "李子<br>梅");
}

TEST(ImportExport, exports_of_an_empty_library) {
    CoreFixture f;
    // Even with no words the CSV has its header line.
    EXPECT_EQ(f.call("exportCsv")["csv"], "english,chinese,phonetic,part_of_speech,example_en,example_cn,level\n");
    EXPECT_EQ(f.call("exportJson"), json({{"json", "[]"}, {"count", 0}}));
    EXPECT_EQ(f.call("exportAnkiTsv"), json({{"tsv", ""}, {"count", 0}}));
}

// Each reader gets mutated versions of a real file: every input either imports or is refused
// with core::Error, and a refused one changes nothing.
TEST(ImportExport, readers_survive_mutated_files) {
    CoreFixture f;
    awkward_library(f);
    // The CSV seed adds a byte-order mark, CR LF ends, a quoted record with a comma and doubled
    // quotes, and a blank last line, so mutations start from those shapes.
    const std::string csv = std::string("\xEF\xBB\xBF") + f.call("exportCsv")["csv"].get<std::string>() +
                            "\r\n\"x, y\",\"say \"\"z\"\"\"\r\n\r\n";
    const std::string json_text = f.call("exportJson")["json"];
    const std::string tsv = f.call("exportAnkiTsv")["tsv"].get<std::string>() + "\nfig\t<b>无花果</b><br/>\t\t";
    const std::string backup = f.call("backupData")["payload"];
    auto& store = f.core->store();
    // Any word with an id above base_id came from a fuzz input and is deleted after each run, so
    // every input meets the same library.
    const auto base_id = store.query("SELECT MAX(id) AS m FROM words")[0]["m"].get<std::int64_t>();

    // A fixed seed gives the same inputs on every run, so a failure repeats at the index it
    // prints.
    std::mt19937 rng(20261213);
    // Separators, quotes, line ends, JSON and markup punctuation and byte-order-mark bytes, the
    // characters the readers treat specially.
    const std::string specials = ",\"\n\r\t{}[]<>:\\/ 0aZ\xE8\xEF\xBB\xBF";
    auto mutate = [&](std::string s) {
        // Each input gets one to four edits.
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < n; ++k) {
            // at is below the size, or 0 for an empty string, so each edit below starts inside the
            // string.
            const size_t at = s.empty() ? 0 : rng() % s.size();
            switch (rng() % 5) {
                case 0:
                    // Flips one random bit of one byte.
                    if (!s.empty()) s[at] = static_cast<char>(s[at] ^ (1 << (rng() % 8)));
                    break;
                case 1:
                    s.insert(at, 1, specials[rng() % specials.size()]);
                    break;
                case 2:
                    // erase stops at the end of the string, so a count past it only shortens the
                    // tail.
                    s.erase(at, 1 + rng() % 16);
                    break;
                case 3:
                    // Copies a slice of up to 32 bytes from another place; substr accepts a start
                    // equal to the size and clamps the length.
                    s.insert(at, s.substr(rng() % (s.size() + 1), 1 + rng() % 32));
                    break;
                default:
                    // Cuts the string off at the chosen position.
                    s.resize(at);
            }
        }
        return s;
    };

    constexpr int kRuns = 20000;
    struct Reader {
        const char* key;
        const std::string* seed;
    };
    for (const Reader& r :
         {Reader{"importCsv", &csv}, Reader{"importJson", &json_text}, Reader{"importAnkiTsv", &tsv}}) {
        int refused = 0;
        for (int i = 0; i < kRuns; ++i) {
            const std::string input = mutate(*r.seed);
            core::ImportCounts counts;
            try {
                // Reading and importing are called directly, so a core::Error from either step
                // lands in the catch below.
                const auto rows = std::string(r.key) == "importCsv"    ? core::csvRows(input)
                                  : std::string(r.key) == "importJson" ? core::jsonRows(input)
                                                                       : core::ankiTsvRows(input);
                counts = core::importRows(store, rows, "fuzz");
            } catch (const core::Error&) {
                ++refused;
                // A refused input must have added no word: the highest id is still base_id.
                ASSERT_EQ(store.query("SELECT MAX(id) AS m FROM words")[0]["m"], base_id) << r.key << " " << i;
                continue;
            }
            // Reviews of the new words are removed before the words themselves.
            store.run("DELETE FROM reviews WHERE word_id > ?", {base_id});
            store.run("DELETE FROM words WHERE id > ?", {base_id});
        }
        std::cout << "[ fuzz     ] " << r.key << ": " << kRuns << " inputs, " << refused << " refused\n";
        // Only the JSON reader may refuse; the CSV and TSV readers must take every mutated input.
        if (std::string(r.key) != "importJson") {
            EXPECT_EQ(refused, 0);
        }
    }

    // Backup files: the image is checked before it replaces anything.
    store.persist();  // the stored image alone is the fixture, with no journal beside it
    // The raw database image under "vocab_db", the state every restore is compared with and
    // returned to.
    const std::string stored = *f.kv.read("vocab_db");
    int restored = 0;
    for (int i = 0; i < kRuns; ++i) {
        const std::string input = mutate(backup);
        try {
            // Either backupImage or replaceImage may throw on a damaged payload.
            store.replaceImage(core::backupImage(input));
            ++restored;
            store.replaceImage(stored);  // back to the fixture for the next input
        } catch (const std::exception&) {
            // A rejected backup must leave the stored image byte for byte as it was.
            ASSERT_EQ(*f.kv.read("vocab_db"), stored) << i;
        }
    }
    std::cout << "[ fuzz     ] restoreBackup: " << kRuns << " inputs, " << restored << " restored\n";
    // After every restore and reset, the library still holds its three words.
    EXPECT_EQ(words_of(store, kAllFields).size(), 3u);
}
