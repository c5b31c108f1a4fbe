// Every item of the shipped cloze banks: its answers are words of the bank's list, given in
// the order of the blanks, so that filling them in gives back a sentence of the sources.

#include "shell/assets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

// Lowers ASCII letters only; other bytes are left unchanged.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The English sentences the banks are made from, in lower case.
std::set<std::string> source_sentences() {
    std::set<std::string> out;
    const std::filesystem::path data = std::filesystem::path(LEXIWELL_SOURCE_DIR) / "data";
    for (const auto& entry : std::filesystem::directory_iterator(data / "examples")) {
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
            if (t1 != std::string::npos && t2 != std::string::npos) out.insert(lower(line.substr(t1 + 1, t2 - t1 - 1)));
        }
    }
    std::ifstream in(data / "word_lists" / "gaokao_100sentences.json");
    if (in) {
        const json list = json::parse(in);
        // Entries without example_en add "".
        for (const auto& w : list["words"]) out.insert(lower(w.value("example_en", "")));
    }
    return out;
}

TEST(ClozeBanks, AnswersFollowTheBlanksAndComeFromTheList) {
    const auto& assets = shell::embedded_assets();
    const auto sentences = source_sentences();
    const std::set<std::string> grammatical = {"the", "a", "an", "is", "was", "to", "of", "and", "he", "she", "it"};
    const std::string blank = "_____";
    size_t all = 0, three = 0;
    for (const char* bank : {"gaokao", "cet4", "cet6", "npee", "ielts", "toefl", "gre", "coca_freq", "oxford_3000"}) {
        SCOPED_TRACE(bank);
        auto file = assets.read(std::string("/word_lists/cloze_") + bank + ".json");
        auto list = assets.read(std::string("/word_lists/") + bank + ".json");
        ASSERT_TRUE(file && list);
        std::set<std::string> words;
        // Parses the list as a bare form-A array of entries.
        for (const auto& w : json::parse(*list)) words.insert(lower(w.value("english", "")));
        const json items = json::parse(*file);
        EXPECT_GT(items.size(), 50u);
        all += items.size();
        for (const auto& item : items) {
            const std::string display = item["display"];
            SCOPED_TRACE(display);
            EXPECT_EQ(item["bank"], bank);
            EXPECT_FALSE(item["cn"].get<std::string>().empty());
            const auto& answers = item["words"];
            ASSERT_GE(answers.size(), 1u);
            ASSERT_LE(answers.size(), 3u);
            // Counts the items with three answers for the share check at the end.
            three += answers.size() == 3;
            std::string filled = display;
            std::set<std::string> distinct;
            for (const auto& a : answers) {
                const std::string word = a;
                EXPECT_TRUE(words.count(word)) << word << " is not in the list";
                EXPECT_FALSE(grammatical.count(word)) << word;
                EXPECT_TRUE(distinct.insert(word).second) << word << " blanked twice";
                auto at = filled.find(blank);
                ASSERT_NE(at, std::string::npos) << "fewer blanks than answers";
                // Each answer fills the leftmost remaining blank, so answers out of order give a
                // sentence that is not in the sources.
                filled.replace(at, blank.size(), word);
            }
            EXPECT_EQ(filled.find(blank), std::string::npos) << "more blanks than answers";
            EXPECT_TRUE(sentences.count(lower(filled))) << "answers out of the blanks' order: " << filled;
        }
    }
    // For example, 81 three-blank items out of 100 gives 810 > 800, which passes; 80 of 100 does
    // not.
    EXPECT_GT(three * 10, all * 8) << "most items have three blanks";
}

}  // namespace
