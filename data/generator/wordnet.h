#pragma once
// WordNet 3.0 in its Debian form (/usr/share/wordnet): synsets with their lemmas, glosses and
// antonym pointers, the sense order of the index files, and the irregular-form exception lists.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

class WordNet {
public:
    // Reads data.*, index.* and *.exc of the four parts of speech from `dir`.
    void load(const std::filesystem::path& dir);

    // One file's text; `pos` is 'n', 'v', 'a' or 'r'.
    void add_data(char pos, std::string_view text);
    void add_index(char pos, std::string_view text);
    void add_exceptions(std::string_view text);

    // Other lemmas of the synsets holding `word` exactly (case-sensitive), blanks for
    // underscores, without repeats or the word itself, visiting the parts of speech in `pos_order`
    // (letters of n v a r) and each one's senses in WordNet's order.
    std::vector<std::string> synonyms(const std::string& word, std::string_view pos_order, size_t max) const;
    // Lemmas that WordNet marks as antonyms of this very word, in the same order.
    std::vector<std::string> antonyms(const std::string& word, std::string_view pos_order, size_t max) const;
    // Definition lines in ECDICT's form ("n. gloss", "s. gloss" for satellite adjectives), one per sense.
    std::vector<std::string> definitions(const std::string& word, std::string_view pos_order, size_t max) const;
    // The quoted usage examples of the word's senses, in the same order, that hold one of `forms`
    // as a whole word (letter case ignored), without repeats.
    std::vector<std::string> examples(const std::string& word, std::string_view pos_order,
                                      const std::vector<std::string>& forms, size_t max) const;
    // The base form when `word` is an irregular inflection (went -> go), from the exception lists.
    std::optional<std::string> irregular_base(const std::string& word) const;

    bool empty() const { return synsets_.empty(); }

private:
    struct Pointer {
        int source;  // 1-based lemma number in this synset
        std::string target;
        int target_word;
    };
    struct Synset {
        char type;                       // n v a s r
        std::vector<std::string> words;  // blanks for underscores, adjective markers dropped
        std::vector<Pointer> antonyms;
        std::string gloss;                  // definition part, without the quoted examples
        std::vector<std::string> examples;  // the quoted examples
    };

    // Synsets of `word` in sense order, per part of speech of `pos_order`.
    std::vector<const Synset*> senses(const std::string& word, std::string_view pos_order) const;

    std::map<std::string, Synset> synsets_;                  // "n00001740" -> synset
    std::map<std::string, std::vector<std::string>> index_;  // "n:lemma" -> synset keys
    std::map<std::string, std::string> irregular_;           // form -> base
};

}  // namespace datagen
