#pragma once
// Reading practice: comprehension passages from the article pool or the passage templates, and
// the words of a pasted text, counted and added to the library as words of level "reading".

#include "core/base/assets.h"
#include "core/base/rng.h"
#include "core/store/store.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

struct ReadingQuestion {
    std::string question;
    std::vector<std::string> options;
    std::string answer;
};

struct ReadingPassage {
    std::string title;
    std::string content;
    std::vector<ReadingQuestion> questions;
    std::vector<std::string> vocabulary;
    std::string source;  // "real-article", "local-template"
};
json to_json(const ReadingPassage& p);

// The prepared articles of "/reading-gen.json" (a list, or an object with a `templates` list);
// nullopt when the file is missing or unreadable, so the caller tries again next time.
std::optional<std::vector<ReadingPassage>> read_article_pool(const Assets* assets);

// A passage: an article of `pool` with probability 0.8, else a template of `level` (a variable
// template with probability 0.5 when the level has any; cet4 for an unknown level).
ReadingPassage generateAiReading(Rng& rng, const std::vector<ReadingPassage>& pool, const std::string& level);
// A template of the level filled from its variables and the shared pools.
ReadingPassage template_passage(Rng& rng, const std::string& level);
// The number of fixed templates of `level`, or of all levels when it is empty.
std::int64_t getReadingCount(const std::string& level);
// Every fixed and variable template of every level, unfilled, with `source` giving
// "LEVEL/fixed/N" or "LEVEL/variable/N"; and one filled with `rng`.
std::vector<ReadingPassage> all_templates();
ReadingPassage fill_template(Rng& rng, const ReadingPassage& tpl, const nlohmann::json& variables);

struct ExtractedWord {
    std::string word;
    std::int64_t frequency = 0;
    bool in_library = false;
};
// Runs of letters and apostrophes, lower-cased, without quotes around them, of three or more, without stop words,
// counted, most frequent first (ties in order of appearance), at most 50.
std::vector<std::pair<std::string, std::int64_t>> reading_tokens(const std::string& text);
std::vector<ExtractedWord> extract_words(Store& store, const std::string& text);
json readingExtract(Store& store, const std::string& text);
json readingLearn(Store& store, const std::string& text);

}  // namespace core
