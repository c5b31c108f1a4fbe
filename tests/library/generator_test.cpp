// The data generator on a fixture: ECDICT rows (data/generator/fixture.csv) and a few WordNet
// synsets written here in WordNet's file format.

#include "cleanup.h"
#include "corrections.h"
#include "ecdict_source.h"
#include "examples.h"
#include "notes.h"
#include "outputs.h"
#include "wordnet.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

using namespace datagen;
using nlohmann::ordered_json;

namespace {

std::string fixture_csv() {
    // Read in binary so the parser sees CR LF line ends as written.
    std::ifstream in(std::string(LEXIWELL_SOURCE_DIR) + "/data/generator/fixture.csv", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// WordNet files start with a licence whose lines begin with blanks.
const char* kLicence = "  1 This software and database is being provided to you, the LICENSEE, by\n";

WordNet fixture_wordnet() {
    WordNet wn;
    // Data lines follow WordNet's layout: offset, lexicographer file, synset type, a two-digit
    // hexadecimal word count, each word with its lexical id, a three-digit pointer count and the
    // pointers, then "| " and the gloss with its quoted examples; "08" in the scat synset means
    // eight words.
    wn.add_data('n', std::string(kLicence) +
                         "07739125 13 n 02 apple 0 edible_fruit 0 001 @ 07705931 n 0000 | fruit with red or yellow "
                         "or green skin; \"an apple a day\"\n"
                         "12633994 20 n 03 apple 0 orchard_apple_tree 0 Malus_pumila 0 000 | native Eurasian tree\n"
                         "06000001 04 n 02 march 0 marching 0 000 | the act of marching\n"
                         "15000001 28 n 03 March 0 Mar. 0 Mar 0 000 | the month following February\n");
    // The "!" pointers, with source and target word 01, tie run to idle and, in the adjective
    // file, happy to unhappy; the scat synset has no pointer.
    wn.add_data('v', std::string(kLicence) +
                         "01926311 38 v 01 run 0 001 ! 01000002 v 0101 | move fast by using one's feet; \"don't "
                         "run--you'll be out of breath\"; \"he walks fast\"; \"the children ran to the store\"\n"
                         "02075049 38 v 08 scat 0 run 0 scarper 0 turn_tail 0 lam 0 run_away 0 hightail_it 0 "
                         "bunk 0 000 | flee; take to one's heels\n"
                         "01000002 40 v 01 idle 0 001 ! 01926311 v 0101 | run disconnected\n");
    // glib's synset is a satellite, type "s", filed with the adjectives; "happy(a)" carries an
    // adjective marker.
    wn.add_data('a', std::string(kLicence) +
                         "01148283 00 a 02 happy(a) 0 felicitous 0 001 ! 01149494 a 0101 | enjoying or showing "
                         "joy; \"a happy smile\"\n"
                         "01149494 00 a 01 unhappy 0 001 ! 01148283 a 0101 | experiencing unhappiness\n"
                         "01000003 00 s 03 glib 0 glib-tongued 0 smooth-tongued 0 000 | marked by lack of depth\n");
    // Index lines give the lemma, part of speech, sense count, pointer symbols and synset offsets;
    // only the lower-case march is indexed, pointing at both the marching synset and the month
    // synset.
    wn.add_index('n', std::string(kLicence) +
                          "apple n 2 1 @ 2 1 07739125 12633994  \n"
                          "march n 2 0 2 0 15000001 06000001  \n");
    wn.add_index('v', "run v 2 1 ! 2 2 01926311 02075049  \nidle v 1 1 ! 1 0 01000002  \n");
    wn.add_index('a', "happy a 1 1 ! 1 1 01148283  \nunhappy a 1 1 ! 1 0 01149494  \nglib a 1 0 1 0 01000003  \n");
    // Exception lines map an irregular form to its base, with blanks written as underscores.
    wn.add_exceptions("mice mouse\n");
    wn.add_exceptions("ran run\nbogged_down bog_down\n");
    return wn;
}

// The fixture's misspelt headwords, as data/headword_fixes.tsv writes them.
const char* kHeadwordFixes = "# misspelt\tcorrect\nreservior\treservoir\nuptodate\tup-to-date\n";

std::vector<DictRow> fixture_rows(const WordNet& wn) {
    // Entries are read, corrected for misspelt headwords, then turned into rows one by one, so the
    // rows keep the order read_ecdict gives.
    auto entries = read_ecdict(fixture_csv());
    apply_headword_fixes(entries, read_table(kHeadwordFixes));
    std::vector<DictRow> rows;
    for (const auto& e : entries) rows.push_back(dictionary_row(e, wn));
    return rows;
}

const DictRow& row_of(const std::vector<DictRow>& rows, const std::string& word) {
    // A linear search; a missing word throws, so the test fails with the word's name instead of
    // reading a bad reference.
    for (const auto& r : rows)
        if (r.word == word) return r;
    throw std::runtime_error("no row " + word);
}

// An in-memory copy of a database image.
std::unique_ptr<SQLite::Database> open_image(const std::string& image) {
    // The buffer must come from sqlite3_malloc64 because SQLITE_DESERIALIZE_FREEONCLOSE hands it
    // to SQLite, which frees it with sqlite3_free when the database closes.
    auto db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::memcpy(copy, image.data(), image.size());
    int rc = sqlite3_deserialize(db->getHandle(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                                 static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_FREEONCLOSE);
    if (rc != SQLITE_OK) throw std::runtime_error("not a database image");
    return db;
}

std::string schema_of(SQLite::Database& db) {
    // Ordering by object name fixes the output: "examples" sorts before "idx_w", so that table
    // comes first, while "idx_word" sorts before "words", so that index comes first; sql IS NOT
    // NULL leaves out automatic indexes.
    return db
        .execAndGet(
            "SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE sql IS NOT NULL "
            "ORDER BY name)")
        .getString();
}

std::vector<std::string> headwords(const ordered_json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["english"].get<std::string>());
    return out;
}

}  // namespace

TEST(Generator, csv_records) {
    struct Case {
        std::string text;
        std::vector<std::vector<std::string>> records;
    };
    // The cases cover doubled quotes inside a quoted field, a CR LF record end, empty fields, a
    // skipped blank line, a line break inside quotes, and empty input giving no record.
    const Case cases[] = {
        {"a,b,c\n", {{"a", "b", "c"}}},
        {"\"x,y\",\"he said \"\"hi\"\"\"\r\nz\n", {{"x,y", "he said \"hi\""}, {"z"}}},
        {"a,,\n", {{"a", "", ""}}},
        {"a\n\nb", {{"a"}, {"b"}}},
        {"\"two\nlines\",2\n", {{"two\nlines", "2"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE tags each failure with the input text.
        SCOPED_TRACE(c.text);
        std::vector<std::vector<std::string>> got;
        for_each_csv_record(c.text, [&](const std::vector<std::string>& f) { got.push_back(f); });
        EXPECT_EQ(got, c.records);
    }
}

TEST(Generator, field_clean_ups) {
    // An ASCII apostrophe becomes the primary stress mark, a leading comma or full stop the
    // secondary one, and look-alike letters from other scripts their IPA forms; "(?@)", brackets,
    // slashes and a no-break space are dropped.
    const std::pair<const char*, const char*> phonetics[] = {
        {"'æpl", "ˈæpl"},
        {"'æfrikә", "ˈæfrikə"},   // Cyrillic schwa
        {"'kεәriŋ", "ˈkɛəriŋ"},   // Greek epsilon
        {"'єә", "ˈɛə"},           // Cyrillic ye
        {"b\\\\\\\\:t", "bɜːt"},  // backslashes stand for ɜ
        {"'æ^nis", "ˈæɡnis"},     // ^ stands for ɡ
        {"bɔnɔ'mi:; (?@) bɔnә'mi:", "bɔnɔˈmiː; bɔnəˈmiː"},
        {",æb'dʌlə", "ˌæbˈdʌlə"},
        {".æbdi'keiʃәn", "ˌæbdiˈkeɪʃən"},
        {"'eibrәhæm, -hәm", "ˈeɪbrəhæm, -həm"},
        {"'ælɒi. ә'lɒi", "ˈælɔɪ, əˈlɔɪ"},
        {"[gi'lespi]", "giˈlespi"},
        {"\u00a0ə'lɑːmɪŋli", "əˈlɑːmɪŋli"},
        {"ɪˈmɚdʒənsi /ˈsɜːvɪsis/", "ɪˈmɚdʒənsi ˈsɜːvɪsis"},
        {"lɒ:", "lɔː"},  // ɒ: stands for ɔː
        {"'kәubɒ:lt", "ˈkəʊbɔːlt"},
        {"'ælɒi", "ˈælɔɪ"},
        // j for the vowel u: before a consonant, a stress mark or the end, and after another j.
        {"'wjlәn^ɔŋ, -^ɔ:ŋ", "ˈwulənɡɔŋ, -ɡɔːŋ"},
        {"'әjpәn", "ˈəʊpən"},
        {"pәj", "pəʊ"},
        {"aj'^u:st", "aʊˈɡuːst"},
        {"'pjjәrei", "ˈpjuəreɪ"},
        {"ju:", "juː"},
        {"'ʌnjәn", "ˈʌnjən"},
        {"'rɔ:ri,'rәjri", "ˈrɔːri, ˈrəʊri"},  // a comma before a stress mark separates variants
        // The older letters for the diphthongs.
        {"steit", "steɪt"},
        {"bɒi", "bɔɪ"},
        {"gou", "gəʊ"},
        {"taim", "taɪm"},
        {"haus", "haʊs"},
        {"ɪˈmɚdʒənsi", "ɪˈmɚdʒənsi"},  // current symbols are left alone
        {"", ""},
    };
    for (const auto& [in, out] : phonetics) EXPECT_EQ(normalise_phonetic(in), out) << in;

    // A labelled line counts once for each word class it names, so "vt.& vi." is one verb and "a.
    // & adv." is an adjective and an adverb; the shares are rounded to sum to 100, three classes
    // giving 34/33/33, and classes appear in order of first use. Lines with no class label, such
    // as "pl." or a domain alone, count for nothing.
    const std::pair<const char*, const char*> shares[] = {
        {"n. 苹果, 家伙\n[医] 苹果", "n:100"},
        {"n. 跑\nvi. 跑\nvt. 使跑\na. 熔化的\nrun的过去式\n[计] 运行", "n:25/v:50/j:25"},
        {"n. 渡船\nvt.& vi. 摆渡", "n:50/v:50"},
        {"a. & adv. 很", "j:50/r:50"},
        {"vt.vi. 跑", "v:100"},
        {"n. a\nv. b\nadj. c", "n:34/v:33/j:33"},
        {"n. x\nn. y\nv. z", "n:67/v:33"},
        {"prep. 在\nconj. 和\npron. 他\nnum. 一\naux. 能", "i:20/c:20/p:20/m:20/v:20"},
        {"int. 喂\ninterj. 哎", "u:100"},
        {"art. 这", "a:100"},
        {"pl. 资料\n[计] 数据", ""},
        {"DOS内部命令", ""},
    };
    for (const auto& [in, out] : shares) EXPECT_EQ(pos_share(in), out) << in;

    // Literal \n and \r\n become line breaks; each line is trimmed and blank lines are dropped.
    EXPECT_EQ(unescape_lines("a\\nb"), "a\nb");
    EXPECT_EQ(unescape_lines("第一的\\r\\nart. 这"), "第一的\nart. 这");
    EXPECT_EQ(unescape_lines(" a \\n\\n b "), "a\nb");

    // Returns the characters outside the accepted symbol set, in order of appearance; the glottal
    // stop and x are accepted.
    const std::pair<const char*, const char*> symbols[] = {
        {"ˈæpl", ""},
        {"ˈælɪstə(r), -steə(r); ˌəˈli-", ""},
        {"ɪˈmɚdʒənsi ˈsɝːvɪsɪs", ""},
        {"ˈdʒiː ˈʔaʊ ɔx", ""},
        {"enˈcleiv", "c"},
        {"kuˈtyːr", "y"},
        {"ˈkɑ̃ːtcy", "\u0303cy"},  // a nasal mark is outside English dictionaries' inventory
    };
    for (const auto& [in, out] : symbols) EXPECT_EQ(unexpected_phonetic_symbols(in), out) << in;
}

TEST(Generator, domain_senses) {
    const std::pair<const char*, const char*> blocks[] = {
        // A domain line opens a block: ECDICT's wrapped continuation lines belong to it.
        {"n. 选择\na. 精选的\n[计] DOS内部命令:在批处理文件中\n该命令用于提示用户作出选择",
         "n. 选择\na. 精选的\n[计] DOS内部命令:在批处理文件中\n[计] 该命令用于提示用户作出选择"},
        // A part-of-speech line closes it; general lines come first.
        {"[计] 运行\n续行\nn. 跑\nrun的过去式", "n. 跑\nrun的过去式\n[计] 运行\n[计] 续行"},
        {"[计] 共享; DOS外部命令\n文件锁定\n[医] 分担\n磁盘",
         "[计] 共享; DOS外部命令\n[计] 文件锁定\n[医] 分担\n[医] 磁盘"},
        // A glossary line behind a part of speech ("art. [计] ...") is a domain line too ...
        {"第一个字母 A; 一个\nart. [计] 累加器, 加法器\n地址",
         "第一个字母 A; 一个\nart. [计] 累加器, 加法器\n[计] 地址"},
        // ... with or without a blank after the field, but a bracket later on does not count.
        {"n. [动]大黄蜂\nn. 类星体 [天]", "n. 类星体 [天]\nn. [动]大黄蜂"},
        {"n. 罩\n[网络] 胡德\nv. 覆盖", "n. 罩\nv. 覆盖\n[网络] 胡德"},
        {"", ""},
    };
    for (const auto& [in, out] : blocks) EXPECT_EQ(mark_domain_blocks(in), out) << in;

    struct Gloss {
        const char* translation;
        const char* fallback;
        const char* gloss;
    };
    const Gloss glosses[] = {
        {"n. 罩\nv. 覆盖\n[网络] 胡德", "", "n. 罩\nv. 覆盖"},
        {"n. 类星体 [天]", "", "n. 类星体 [天]"},
        // Domain senses never make the whole gloss: a general sense found elsewhere leads ...
        {"[经] 债务转期", "fund的现在分词", "fund的现在分词\n[经] 债务转期"},
        {"[天] 类星体\n[计] 数据", "n. a starlike object", "n. a starlike object\n[天] 类星体\n[计] 数据"},
        // ... and without one there is no gloss.
        {"[人名] 坎斯", "", ""},
    };
    // When the translation has general senses, the gloss is those alone; when it has only domain
    // lines, the fallback leads and the domain lines follow; with neither, the gloss is empty.
    for (const auto& g : glosses) EXPECT_EQ(chinese_gloss(g.translation, g.fallback), g.gloss) << g.translation;

    const std::pair<const char*, const char*> inflections[] = {
        {"0:fund/1:i/i:funding", "fund的现在分词"},
        {"p:ran/0:run/1:pd", "run的过去式和过去分词"},
        {"0:great/1:t", "great的最高级"},
        {"0:aid/1:s3", "aid的第三人称单数和复数"},
        {"s:apples", ""},
        {"0:mouse", ""},
        {"", ""},
    };
    for (const auto& [in, out] : inflections) EXPECT_EQ(inflection_sense(in), out) << in;
}

TEST(Generator, selects_tagged_and_ranked_entries) {
    std::vector<std::string> words;
    for (const auto& e : read_ecdict(fixture_csv())) words.push_back(e.word);
    // Left out: 'hood (no tag or rank), sauté (ranks beyond 20000), say "cheese", zymurgy.
    const std::vector<std::string> expected = {
        "a",     "Africa", "AIDS",       "agnes",    "apple",     "bert",      "bipolar",   "bonhomie",
        "cance", "caring", "choice",     "cobalt",   "Colombian", "data",      "ferry",     "funding",
        "glib",  "happy",  "hello",      "internet", "lately",    "law",       "lupine",    "march",
        "March", "mice",   "Polish",     "polish",   "quasar",    "reservior", "reservoir", "run",
        "the",   "torpid", "up-to-date", "uptodate", "wharf",     "zenith"};
    // Both case variants (March and march, Polish and polish) and both spellings that the headword
    // fixes will merge are still present here.
    EXPECT_EQ(words, expected);
}

TEST(Generator, corrections) {
    // A misspelt entry leaves; its tags join the correct entry, or it takes the correct spelling.
    std::vector<SourceEntry> entries(4);
    entries[0].word = "reservior", entries[0].tag = "cet4 gk";
    entries[1].word = "reservoir", entries[1].tag = "cet6 gk";
    entries[2].word = "uptodate", entries[2].tag = "cet4";
    entries[3].word = "apple", entries[3].tag = "zk";
    // The extra table lines repeat the uptodate fix and add one for a word not present, which
    // changes nothing; tags join without repeating any the correct entry has, so "cet6 gk" plus
    // "cet4 gk" gives "cet6 gk cet4".
    apply_headword_fixes(entries, read_table(std::string(kHeadwordFixes) + "uptodate\tup-to-date\nmissing\tx\n"));
    // reservior's entry is removed and the rest keep their order; uptodate, with no correct entry
    // present, is renamed in place.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].word, "reservoir");
    EXPECT_EQ(entries[0].tag, "cet6 gk cet4");
    EXPECT_EQ(entries[1].word, "up-to-date");
    EXPECT_EQ(entries[1].tag, "cet4");
    EXPECT_EQ(entries[2].word, "apple");

    // Lines are tab-separated, CR is dropped, blank and "#" lines are skipped, and the value may
    // hold blanks; a line without a tab or with an empty side throws.
    EXPECT_EQ(read_table("a\tb\r\n\n# note\nc\td e\n"), (std::map<std::string, std::string>{{"a", "b"}, {"c", "d e"}}));
    for (const char* bad : {"a b\n", "\tb\n", "a\t\n"}) EXPECT_THROW(read_table(bad), std::runtime_error) << bad;

    auto rows = fixture_rows(fixture_wordnet());
    // The fixture's normalised phonetics hold no unexpected symbol; the planted ones are then
    // reported as "word: symbols".
    EXPECT_EQ(phonetic_symbol_report(rows), std::vector<std::string>{});
    for (auto& r : rows) {
        if (r.word == "happy") r.phonetic = "ˈhæpy";
        if (r.word == "run") r.phonetic = "rʌn̩c";
    }
    EXPECT_EQ(phonetic_symbol_report(rows), (std::vector<std::string>{"happy: y", "run: \u0329c"}));
    // Rows named in the table get the given phonetic; "absent" matches no row and is ignored.
    apply_phonetic_fixes(rows, read_table("Colombian\tkəˈlʌmbiən\nabsent\tx\n"));
    EXPECT_EQ(row_of(rows, "Colombian").phonetic, "kəˈlʌmbiən");
}

TEST(Generator, wordnet_synonyms_antonyms_glosses_and_irregular_forms) {
    WordNet wn = fixture_wordnet();
    using V = std::vector<std::string>;
    // Synonyms are the other words of the word's synsets, with parts of speech taken in the given
    // order and underscores turned to blanks, up to the limit; with limit 3, run yields the first
    // three of the scat synset.
    EXPECT_EQ(wn.synonyms("apple", "nvar", 8), (V{"edible fruit", "orchard apple tree", "Malus pumila"}));
    // Case-sensitive: the month's synset belongs to March, not to march; "Mar." would end the list.
    EXPECT_EQ(wn.synonyms("march", "nvar", 8), (V{"marching"}));
    EXPECT_EQ(wn.synonyms("March", "nvar", 8), (V{"Mar"}));
    EXPECT_EQ(wn.synonyms("run", "vnar", 3), (V{"scat", "scarper", "turn tail"}));
    EXPECT_EQ(wn.synonyms("happy", "avnr", 8), (V{"felicitous"}));  // adjective marker dropped
    EXPECT_TRUE(wn.synonyms("zenith", "nvar", 8).empty());
    // Antonyms follow the "!" pointers; scat's synset has none.
    EXPECT_EQ(wn.antonyms("happy", "nvar", 8), (V{"unhappy"}));
    EXPECT_EQ(wn.antonyms("run", "nvar", 8), (V{"idle"}));
    EXPECT_TRUE(wn.antonyms("scat", "nvar", 8).empty());
    // Each definition is the part-of-speech letter and the gloss up to its first semicolon, so
    // quoted examples are left out; glib, a satellite, gets "s.".
    EXPECT_EQ(wn.definitions("apple", "nvar", 6),
              (V{"n. fruit with red or yellow or green skin", "n. native Eurasian tree"}));
    EXPECT_EQ(wn.definitions("glib", "nvar", 6), (V{"s. marked by lack of depth"}));
    // Bases come from the exception lines with underscores turned to blanks; a word that is no
    // listed exception gives nullopt.
    EXPECT_EQ(wn.irregular_base("mice"), "mouse");
    EXPECT_EQ(wn.irregular_base("bogged down"), "bog down");
    EXPECT_EQ(wn.irregular_base("run"), std::nullopt);
}

TEST(Generator, dictionary_rows) {
    WordNet wn = fixture_wordnet();
    auto rows = fixture_rows(wn);
    ASSERT_EQ(rows.size(), 36u);  // 38 selected, less the two misspellings

    const DictRow& apple = row_of(rows, "apple");
    EXPECT_EQ(apple.phonetic, "ˈæpl");
    EXPECT_EQ(apple.translation, "n. 苹果, 家伙\n[医] 苹果");
    EXPECT_EQ(apple.pos, "n:100");
    EXPECT_EQ(apple.definition,
              "n. fruit with red or yellow or green skin\nn. native Eurasian tree\n"
              "Synonyms: edible fruit, orchard apple tree, Malus pumila");
    EXPECT_EQ(apple.collins, 3);
    EXPECT_EQ(apple.oxford, 1);
    EXPECT_EQ(apple.exchange, "s:apples");

    // An empty definition takes WordNet's glosses, then the synonym and antonym lines.
    EXPECT_EQ(row_of(rows, "happy").definition, "a. enjoying or showing joy\nSynonyms: felicitous\nAntonyms: unhappy");
    // The verb senses come first for a word mostly used as a verb.
    EXPECT_EQ(row_of(rows, "run").pos, "n:25/v:50/j:25");
    EXPECT_NE(
        row_of(rows, "run").definition.find("Synonyms: scat, scarper, turn tail, lam, run away, hightail it, bunk"),
        std::string::npos);
    EXPECT_EQ(row_of(rows, "hello").definition, "");
    EXPECT_EQ(row_of(rows, "mice").exchange, "0:mouse");
    EXPECT_EQ(row_of(rows, "glib").exchange, "r:glibber/t:glibbest");
    EXPECT_EQ(row_of(rows, "zenith").collins, 1);
    // A missing Collins or Oxford value stays nullopt rather than 0, and the database stores it as
    // NULL.
    EXPECT_EQ(row_of(rows, "quasar").collins, std::nullopt);
    EXPECT_EQ(row_of(rows, "quasar").oxford, std::nullopt);

    // Domain senses: marked and last in the dictionary; the lists' gloss holds general senses,
    // or, without any, opens with the inflection or the first English definition.
    EXPECT_EQ(
        row_of(rows, "choice").translation,
        "n. 选择, 精选品\n[计] DOS内部命令:在批处理文件中\n[计] 该命令用于提示用户作出选择, 决定批处理文件的流程");
    EXPECT_EQ(row_of(rows, "choice").gloss, "n. 选择, 精选品");
    EXPECT_EQ(row_of(rows, "a").gloss, "第一个字母 A; 一个; 第一的");
    EXPECT_EQ(row_of(rows, "a").pos, "a:100");
    EXPECT_EQ(row_of(rows, "funding").gloss, "fund的现在分词\n[经] 债务转期");
    EXPECT_EQ(row_of(rows, "internet").gloss,
              "n. a computer network consisting of a worldwide network of computer "
              "networks\n[计] 因特网, 国际互连网");
    EXPECT_EQ(row_of(rows, "cance").gloss, "");
    EXPECT_EQ(row_of(rows, "cance").translation, "[人名] 坎斯");
    // "lɒ:" normalises to lɔː.
    EXPECT_EQ(row_of(rows, "law").phonetic, "lɔː");
    // The merged tags include those of the misspelt reservior.
    EXPECT_EQ(row_of(rows, "reservoir").tag, "cet6 toefl cet4");
    EXPECT_EQ(row_of(rows, "up-to-date").translation, "a. 最新的\n[化] 最新的");
}

TEST(Generator, word_lists_in_frequency_order) {
    auto rows = fixture_rows(fixture_wordnet());
    // Finds a list's spec by name among list_specs, throwing when no spec has that name.
    auto spec = [](const std::string& name) {
        for (const auto& s : list_specs())
            if (s.name == name) return s;
        throw std::runtime_error("no list " + name);
    };
    using V = std::vector<std::string>;

    // Ranked by frq, then bnc, unranked last; Polish gives way to polish; reservoir stands for
    // the misspelt reservior, up-to-date for uptodate.
    auto cet4 = build_list(spec("cet4"), rows);
    EXPECT_EQ(headwords(cet4), (V{"run", "law", "data", "choice", "happy", "internet", "apple", "march", "polish",
                                  "ferry", "lately", "reservoir", "Africa", "up-to-date"}));
    // The fields appear in this order because ordered_json keeps insertion order.
    EXPECT_EQ(
        cet4[0].dump(),
        R"({"english":"run","chinese":"n. 跑, 赛跑\nvi. 跑, 奔跑\nvt. 使跑, 管理\na. 熔化的\nrun的过去式和过去分词",)"
        R"("phonetic":"rʌn","part_of_speech":"n:25/v:50/j:25","frequency_rank":202,"level":"cet4",)"
        R"("tags":"zk gk cet4 ky"})");
    EXPECT_EQ(cet4[12]["frequency_rank"], 99999 + 12);  // unranked: 99999 plus its position
    // choice's Chinese is its gloss, without the domain lines of its translation.
    EXPECT_EQ(cet4[3]["chinese"], "n. 选择, 精选品");

    auto gre = build_list(spec("gre"), rows);
    EXPECT_EQ(headwords(gre), (V{"zenith", "bonhomie", "bipolar", "glib", "lupine", "torpid"}));
    EXPECT_EQ(gre[1]["frequency_rank"], 31000);
    // The unranked torpid at position 5 gets 99999 + 5 = 100004.
    EXPECT_EQ(gre[5]["frequency_rank"], 99999 + 5);
    EXPECT_EQ(gre[5]["chinese"], "a. 迟钝的, 麻痹的");

    // cance has no general sense, so no gloss, and stays out.
    auto gaokao = build_list(spec("gaokao"), rows);
    EXPECT_EQ(headwords(gaokao), (V{"the", "a", "run", "law", "hello", "happy", "AIDS", "apple", "march", "polish",
                                    "ferry", "lately", "Africa"}));
    EXPECT_EQ(gaokao[1]["chinese"], "第一个字母 A; 一个; 第一的");
    EXPECT_EQ(gaokao[6]["chinese"], "n. 爱滋病(获得性免疫缺陷综合征)");
    auto toefl = build_list(spec("toefl"), rows);
    EXPECT_EQ(headwords(toefl), (V{"funding", "reservoir", "zenith", "wharf", "cobalt", "quasar"}));
    // quasar has no general Chinese sense, so its English definition leads, as chinese_gloss does
    // with a fallback.
    EXPECT_EQ(toefl[5]["chinese"], "n. a starlike object\nn. [天] 类星体");
    // In cet4, gaokao and toefl, no entry's Chinese opens with a domain line.
    for (const auto& list : {cet4, gaokao, toefl})
        for (const auto& e : list) {
            std::string first = e["chinese"].get<std::string>();
            EXPECT_FALSE(is_domain_line(first.substr(0, first.find('\n')))) << e["english"];
        }

    auto coca = build_list(spec("coca_freq"), rows);
    EXPECT_EQ(headwords(coca), (V{"the",   "a",        "run",       "law",    "data",    "hello",  "choice",
                                  "happy", "internet", "AIDS",      "apple",  "funding", "march",  "polish",
                                  "ferry", "lately",   "reservoir", "caring", "mice",    "zenith", "wharf"}));
    // coca_freq entries carry no frequency_rank field.
    for (const auto& e : coca) EXPECT_FALSE(e.contains("frequency_rank"));
    EXPECT_EQ(headwords(build_list(spec("oxford_3000"), rows)),
              (V{"the", "a", "run", "law", "data", "hello", "choice", "happy", "internet", "apple", "march", "polish",
                 "ferry", "lately"}));

    // One entry per line, and the text parses back to the same entries.
    std::string text = list_text(cet4);
    // 16 line breaks for 14 entries: one per entry plus two more lines around them.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 16);
    EXPECT_EQ(ordered_json::parse(text), cet4);
}

TEST(Generator, dictionary_database) {
    auto rows = fixture_rows(fixture_wordnet());
    std::string image = dictionary_image(rows);
    // Two builds from the same rows give the same bytes.
    EXPECT_EQ(image, dictionary_image(rows));  // deterministic

    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::memcpy(copy, image.data(), image.size());
    ASSERT_EQ(sqlite3_deserialize(db.getHandle(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                                  static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_FREEONCLOSE),
              SQLITE_OK);
    // The image uses 4096-byte pages and UTF-8 text.
    EXPECT_EQ(db.execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(db.execAndGet("PRAGMA encoding").getString(), "UTF-8");
    EXPECT_EQ(db.execAndGet("SELECT group_concat(name, ',') FROM pragma_table_info('words')").getString(),
              "word,phonetic,translation,pos,definition,collins,oxford,bnc,frq,exchange");
    // Only indexes with SQL text count, which leaves out SQLite's automatic index for the PRIMARY
    // KEY; no index is created beyond that one.
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL").getInt(), 0);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM words").getInt(), 36);

    SQLite::Statement st(db,
                         "SELECT phonetic, translation, pos, collins, oxford, bnc, frq, exchange FROM words "
                         "WHERE word = 'quasar'");
    ASSERT_TRUE(st.executeStep());
    // The stored phonetic is normalised and the translation's domain line is marked; NULL Collins
    // and Oxford stay NULL, while bnc and frq read 0.
    EXPECT_EQ(st.getColumn(0).getString(), "ˈkweɪzɑː");
    EXPECT_EQ(st.getColumn(1).getString(), "n. [天] 类星体");
    EXPECT_EQ(st.getColumn(2).getString(), "n:100");
    EXPECT_TRUE(st.getColumn(3).isNull());
    EXPECT_TRUE(st.getColumn(4).isNull());
    EXPECT_EQ(st.getColumn(5).getInt(), 0);
    EXPECT_EQ(st.getColumn(6).getInt(), 0);
    EXPECT_EQ(st.getColumn(7).getString(), "");
}

TEST(Generator, example_database) {
    // Lines hold word, English and Chinese separated by tabs; CR and blank lines are skipped.
    auto pairs = read_example_pairs("Apple\tI eat an apple.\t我吃苹果。\r\n\nrun\tRun!\t跑！\n");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].word, "apple");  // the lookup key is lower-case
    EXPECT_EQ(pairs[1].en, "Run!");
    EXPECT_EQ(pairs[1].cn, "跑！");
    // Two fields, an empty English side, four fields and an empty word each throw.
    for (const char* bad : {"a\tb\n", "a\t\tc\n", "a\tb\tc\td\n", "\tb\tc\n"})
        EXPECT_THROW(read_example_pairs(bad), std::runtime_error) << bad;

    WordNet wn = fixture_wordnet();
    auto rows = fixture_rows(wn);
    // Forms are the headword followed by the forms named in its exchange.
    EXPECT_EQ(word_forms(row_of(rows, "run")), (std::vector<std::string>{"run", "ran", "running"}));
    EXPECT_EQ(word_forms(row_of(rows, "mice")), (std::vector<std::string>{"mice"}));  // 0: names the lemma

    // Written pairs (three at most) win; WordNet's examples that use a form of the word fill in
    // for shipped words without any, with an empty Chinese side; zenith has neither.
    std::vector<ExamplePair> written;
    for (int i = 1; i <= 4; ++i)
        written.push_back({"apple", "Apple number " + std::to_string(i) + ".", "苹果" + std::to_string(i)});
    written.push_back({"aardvark", "An aardvark digs.", "土豚挖洞。"});
    const std::vector<const DictRow*> words = {&row_of(rows, "apple"), &row_of(rows, "happy"), &row_of(rows, "run"),
                                               &row_of(rows, "zenith")};
    // Rows come out grouped by word: aardvark first although written last, and kept although it is
    // not among the shipped words; the fourth apple pair is dropped, and "he walks fast" is left
    // out because it holds no form of run.
    auto examples = example_rows(written, words, wn);
    std::vector<std::string> got;
    for (const auto& e : examples) got.push_back(e.word + "|" + e.en + "|" + e.cn);
    EXPECT_EQ(got, (std::vector<std::string>{"aardvark|An aardvark digs.|土豚挖洞。", "apple|Apple number 1.|苹果1",
                                             "apple|Apple number 2.|苹果2", "apple|Apple number 3.|苹果3",
                                             "happy|a happy smile|", "run|don't run--you'll be out of breath|",
                                             "run|the children ran to the store|"}));

    std::string image = examples_image(examples);
    EXPECT_EQ(image, examples_image(examples));
    auto db = open_image(image);
    EXPECT_EQ(db->execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(db->execAndGet("PRAGMA encoding").getString(), "UTF-8");
    // user_version stays 0.
    EXPECT_EQ(db->execAndGet("PRAGMA user_version").getInt(), 0);
    EXPECT_EQ(schema_of(*db),
              "CREATE TABLE examples (word TEXT, sentence_en TEXT, sentence_cn TEXT);"
              "CREATE INDEX idx_w ON examples(word)");
    SQLite::Statement st(*db, "SELECT sentence_en, sentence_cn FROM examples WHERE word = ?");
    st.bind(1, "run");
    std::vector<std::string> run;
    while (st.executeStep()) run.push_back(st.getColumn(0).getString() + "|" + st.getColumn(1).getString());
    EXPECT_EQ(run, (std::vector<std::string>{"don't run--you'll be out of breath|", "the children ran to the store|"}));
}

TEST(Generator, word_notes) {
    // Word parts are keyed by the part itself and carry its meaning, class and example words.
    auto parts = read_word_parts(R"({
        "port": {"meaning": "carry", "class": "root", "root": "port", "origin": "Latin",
                 "example": ["portable", "export", "report", "transport"]},
        "re-": {"meaning": "again", "class": "prefix", "root": "re-", "origin": "Latin", "example": ["report"]},
        "-ness": {"meaning": "state or quality of", "class": "noun-forming suffix", "root": "-ness",
                  "origin": "Old English", "example": ["kindness"]}})");
    ASSERT_EQ(parts.size(), 3u);
    // Each group opens with a "% " line of comma-separated words; plain lines after it form the
    // intro, "- " lines the explanations, and a blank line ends the group.
    auto groups = read_confusable_groups(
        "% quite, rather\n这组词都有“相当”的意思，其区别是：\n- quite: 较弱。\n- rather: 较强。\n\n"
        "% dash, run\n- dash: 冲。\n- run: 跑。\n");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].words, (std::vector<std::string>{"quite", "rather"}));
    EXPECT_EQ(groups[0].intro, (std::vector<std::string>{"这组词都有“相当”的意思，其区别是："}));
    EXPECT_EQ(groups[1].explanations, (std::vector<std::string>{"dash: 冲。", "run: 跑。"}));

    auto row = [](const char* word, const char* translation, int frq, const char* exchange = "") {
        DictRow r;
        r.word = word;
        r.translation = translation;
        // Each row's part-of-speech share is derived from its own translation.
        r.pos = pos_share(translation);
        r.frq = frq;
        r.exchange = exchange;
        return r;
    };
    std::vector<DictRow> dictionary = {
        row("report", "n. 报告\nvt. 汇报\n[计] 报告", 300, "p:reported/d:reported/s:reports"),
        row("export", "v. 出口", 2000),
        row("transport", "n. 运输", 1500),
        row("portable", "a. 手提的", 0),
        row("happy", "a. 快乐的", 700),
        row("happiness", "n. 幸福", 2500, "s:happinesses"),
        row("state", "n. 状态", 200),
        row("station", "n. 车站", 900),
        row("quite", "adv. 相当", 100),
        row("reported", "a. 报道的", 0, "0:report/1:pd"),
        row("reporting", "n. 报道", 0, "0:report/1:i")};
    // The definition's Synonyms line feeds the note's synonym line, and its other lines the
    // English definitions.
    dictionary[0].definition = "n. a written document\nn. a short account of the news\nSynonyms: study, story";
    std::vector<ExamplePair> examples = {
        {"report", "We wrote a report.", "我们写了报告。"},
        {"report", "Did you report it?", "你报告了吗？"},
        {"happiness", "happiness is a warm puppy", ""},
    };
    // The third argument maps a word to its written memory aid.
    NoteSources sources(parts, groups, {{"report", "re-回，port-带 → 报告"}}, examples, dictionary);

    // Sections are separated by blank lines. "We wrote a report." ends in '.', so it shares its
    // line with the Chinese in full-width parentheses, while "Did you report it?" ends in '?', so
    // its Chinese goes on an indented line of its own. Related words are in frequency order with
    // the unranked portable last: transport (1500), then export (2000).
    EXPECT_EQ(
        sources.note(dictionary[0]),
        "# report\n\n"
        "### 分析词义\n\nn. 报告\n\nvt. 汇报\n\n[计] 报告\n\n词性分布：名词 50%，动词 50%\n\n近义词：study, story\n\n"
        "英文释义：\n\n- n. a written document\n\n- n. a short account of the news\n\n"
        "### 列举例句\n\n1. We wrote a report.（我们写了报告。）\n\n2. Did you report it?\n\n   你报告了吗？\n\n"
        "### 词根分析\n\n含词根 port（携带；carry）\n\n同根词：transport、export、portable\n\n"
        "### 词缀分析\n\n前缀 re-：again\n\n"
        "### 单词变形\n\n过去式：reported\n\n过去分词：reported\n\n复数：reports\n\n"
        "### 记忆辅助\n\nre-回，port-带 → 报告\n");

    struct Case {
        size_t row;
        std::vector<std::string> present, absent;
    };
    // Each case names a row of dictionary by index, with text that must appear in its note and
    // text that must not.
    const Case cases[] = {
        // The suffix rule needs the stem to be a word: happy -> happiness, but not state -> station.
        {5,
         {"### 词缀分析\n\n名词后缀 -ness：形容词变名词（happy → happiness）", "1. happiness is a warm puppy\n",
          "复数：happinesses"},
         {"### 词根分析", "### 记忆辅助"}},
        {7, {"### 分析词义"}, {"### 词缀分析", "### 列举例句", "### 单词变形"}},
        // The table's root: export is one of port's examples; the confusable group and pair.
        {1, {"### 词根分析\n\n含词根 port（携带；carry）\n\n同根词：report、transport、portable"}, {}},
        {8,
         {"辨析（quite, rather）：\n\n这组词都有“相当”的意思，其区别是：\n\n- quite: 较弱。\n\n- rather: 较强。",
          "### 记忆辅助\n\n易混词：quiet"},
         {}},
        // -ed and -ing follow the lemma ECDICT names.
        {9, {"过去式 -ed：动词过去时（report → reported）", "原形：report（本词是 report的过去式和过去分词）"}, {}},
        {10, {"现在分词 -ing：动词进行时（report → reporting）"}, {}},
    };
    for (const auto& c : cases) {
        std::string note = sources.note(dictionary[c.row]);
        for (const auto& text : c.present) EXPECT_NE(note.find(text), std::string::npos) << text << "\n" << note;
        for (const auto& text : c.absent) EXPECT_EQ(note.find(text), std::string::npos) << text << "\n" << note;
    }

    // What the note readers rely on: known "### " titles, no two text lines in a row (they would
    // read as a sentence and its translation), pairs written as "N. English.（中文）".
    const std::regex pair(R"(^\d+\. .+[.!]（[^）)]+）$)");
    for (const auto& r : dictionary) {
        std::istringstream in(sources.note(r));
        std::string line, previous;
        // n counts lines from 1; previous takes the line only after the checks, so each line is
        // compared with the one before it.
        for (size_t n = 1; std::getline(in, line); ++n, previous = line) {
            EXPECT_FALSE(!line.empty() && !previous.empty()) << r.word << " line " << n;
            if (line.rfind("### ", 0) == 0) {
                const auto& titles = note_section_titles();
                EXPECT_NE(std::find(titles.begin(), titles.end(), line.substr(4)), titles.end()) << line;
            }
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
                line.find("（") != std::string::npos) {
                EXPECT_TRUE(std::regex_match(line, pair)) << line;
            }
        }
    }

    // notes_image stores each content verbatim and adds an index on word beside the table.
    auto db = open_image(notes_image({{"quite", sources.note(dictionary[8])}, {"report", "# report\n"}}));
    EXPECT_EQ(db->execAndGet("PRAGMA page_size").getInt(), 4096);
    EXPECT_EQ(schema_of(*db),
              "CREATE INDEX idx_word ON words(word);CREATE TABLE words (word TEXT PRIMARY KEY, content TEXT)");
    EXPECT_EQ(db->execAndGet("SELECT content FROM words WHERE word = 'report'").getString(), "# report\n");
}

TEST(Generator, shipped_words_are_the_lists_headwords) {
    auto rows = fixture_rows(fixture_wordnet());
    std::vector<std::string> words;
    // shipped_words returns pointers into rows, not copies.
    for (const auto* r : shipped_words(rows)) words.push_back(r->word);
    // One row per lower-case headword (polish, not Polish); cance, without a gloss, ships in no list.
    EXPECT_EQ(words, (std::vector<std::string>{"a",      "Africa", "AIDS",   "apple",      "bipolar", "bonhomie",
                                               "caring", "choice", "cobalt", "data",       "ferry",   "funding",
                                               "glib",   "happy",  "hello",  "internet",   "lately",  "law",
                                               "lupine", "march",  "mice",   "polish",     "quasar",  "reservoir",
                                               "run",    "the",    "torpid", "up-to-date", "wharf",   "zenith"}));
}
