#pragma once
// The word notes gpt_words.db: one Markdown note per shipped word, its sections built from the
// data at hand (ECDICT, WordNet, the written example pairs, ECDICT's word-root and confusable-word
// files, the root and suffix tables and the memory hints). A section without a source is left out.

#include "examples.h"
#include "outputs.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

// One entry of ECDICT's wordroot.txt: a root, prefix or suffix with its variants ("spect, spec,
// spic"), class ("root", "prefix", "noun-forming suffix" ...), English meaning and example words.
struct WordPart {
    std::string name;
    std::string kind;
    std::string meaning;
    std::vector<std::string> examples;
};

// A group of ECDICT's resemble.txt: the words, the lines that introduce the group and one
// "word: explanation" line per word.
struct ConfusableGroup {
    std::vector<std::string> words;
    std::vector<std::string> intro;
    std::vector<std::string> explanations;
};

std::vector<WordPart> read_word_parts(std::string_view wordroot_json);
std::vector<ConfusableGroup> read_confusable_groups(std::string_view resemble_text);

class NoteSources {
public:
    NoteSources(std::vector<WordPart> parts, std::vector<ConfusableGroup> groups,
                std::map<std::string, std::string> memory_hints, const std::vector<ExamplePair>& examples,
                const std::vector<DictRow>& dictionary);

    // The note of one word; `row` is its dictionary row.
    std::string note(const DictRow& row) const;

private:
    std::string meaning_section(const DictRow& row) const;
    std::string examples_section(const std::string& key) const;
    std::string root_section(const std::string& key) const;
    std::string affix_section(const std::string& key, const DictRow& row) const;
    std::string inflection_section(const DictRow& row) const;
    std::string memory_section(const std::string& key) const;
    bool is_word(const std::string& s) const { return rank_.count(s) > 0; }
    // Up to six other dictionary words of `examples`, the most frequent first.
    std::vector<std::string> relatives(const std::string& key, const std::vector<std::string>& examples) const;

    std::vector<WordPart> parts_;
    std::map<std::string, std::vector<size_t>> parts_of_;  // example word -> parts listing it
    std::vector<ConfusableGroup> groups_;
    std::map<std::string, size_t> group_of_;  // word -> first group naming it
    std::map<std::string, std::string> hints_;
    std::map<std::string, std::vector<ExamplePair>> examples_;
    std::map<std::string, int> rank_;  // lower-case headword of the dictionary -> frequency rank
};

// Titles of the sections a note may hold, in note order.
const std::vector<std::string>& note_section_titles();

// Bytes of gpt_words.db: table words (word TEXT PRIMARY KEY, content TEXT) and index idx_word.
std::string notes_image(const std::map<std::string, std::string>& notes);

}  // namespace datagen
