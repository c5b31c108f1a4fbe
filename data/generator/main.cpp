// Data generator: derives the built-in dictionary database and word lists from ECDICT and
// WordNet. Run by the build; the same inputs always give the same bytes.
//
// usage: data_generator ECDICT_DIR WORDNET_DIR DATA_DIR OUT_DIR
//   reads ECDICT_DIR/{ecdict.csv,wordroot.txt,resemble.txt}, WordNet, and from DATA_DIR the
//   corrections (headword_fixes.tsv, phonetic_fixes.tsv), the example pairs (examples/*.tsv) and
//   the memory hints (memory_hints.tsv); writes OUT_DIR/ecdict.db, OUT_DIR/examples.db,
//   OUT_DIR/gpt_words.db and OUT_DIR/word_lists/<list>.json

#include "cleanup.h"
#include "corrections.h"
#include "ecdict_source.h"
#include "examples.h"
#include "notes.h"
#include "outputs.h"
#include "wordnet.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, so CRLF line ends and UTF-8 text reach the parsers unchanged.
// A missing file throws, and main's handler ends the run.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates parent directories such as word_lists first. It then writes "<path>.tmp" beside the
// target and renames it over the target, so the target path only ever receives a completely
// written file.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, distinct from the 1 returned for any failure during
    // generation.
    if (argc != 5) {
        std::cerr << "usage: data_generator ECDICT_DIR WORDNET_DIR DATA_DIR OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path ecdict_dir = argv[1], wordnet_dir = argv[2], data_dir = argv[3], out_dir = argv[4];
        auto entries = datagen::read_ecdict(read_file(ecdict_dir / "ecdict.csv"));
        // Headword fixes act on source entries, so they must run before dictionary_row builds the
        // rows.
        datagen::apply_headword_fixes(entries, datagen::read_table(read_file(data_dir / "headword_fixes.tsv")));
        datagen::WordNet wordnet;
        wordnet.load(wordnet_dir);

        std::vector<datagen::DictRow> rows;
        // Reserving avoids reallocation while rows are appended. `shipped` later holds DictRow
        // pointers, so rows must not grow or be reordered once those pointers exist.
        rows.reserve(entries.size());
        for (const auto& e : entries) rows.push_back(datagen::dictionary_row(e, wordnet));
        // Phonetic fixes act on the built rows, so they override whatever dictionary_row produced.
        datagen::apply_phonetic_fixes(rows, datagen::read_table(read_file(data_dir / "phonetic_fixes.tsv")));
        // The report runs after the fixes, so it lists only odd symbols that the fix table has not
        // covered.
        auto odd = datagen::phonetic_symbol_report(rows);
        std::cout << "data_generator: " << odd.size() << " phonetics with symbols outside the IPA inventory\n";
        for (const auto& line : odd) std::cout << "data_generator:   " << line << "\n";

        // Writes one JSON file per list spec, each built from the same corrected rows.
        for (const auto& spec : datagen::list_specs()) {
            auto list = datagen::build_list(spec, rows);
            write_file(out_dir / "word_lists" / (spec.name + ".json"), datagen::list_text(list));
            std::cout << "data_generator: word_lists/" << spec.name << ".json " << list.size() << " entries\n";
        }
        std::string image = datagen::dictionary_image(rows);
        write_file(out_dir / "ecdict.db", image);
        std::cout << "data_generator: ecdict.db " << rows.size() << " rows, " << image.size() << " bytes\n";

        const auto shipped = datagen::shipped_words(rows);
        std::vector<fs::path> example_files;
        for (const auto& entry : fs::directory_iterator(data_dir / "examples"))
            if (entry.path().extension() == ".tsv") example_files.push_back(entry.path());
        // directory_iterator gives no fixed order. Sorting the paths fixes the concatenation
        // order, which decides which authored pairs survive the per-word cap and keeps the output
        // bytes the same between runs.
        std::sort(example_files.begin(), example_files.end());
        std::vector<datagen::ExamplePair> written;
        for (const auto& path : example_files) {
            auto pairs = datagen::read_example_pairs(read_file(path));
            written.insert(written.end(), pairs.begin(), pairs.end());
        }
        const auto examples = datagen::example_rows(written, shipped, wordnet);
        image = datagen::examples_image(examples);
        write_file(out_dir / "examples.db", image);
        std::map<std::string, int> per_word;
        size_t english_only = 0;
        for (const auto& e : examples) {
            ++per_word[e.word];
            // Authored pairs always have a Chinese cell, so an empty `cn` marks exactly the rows
            // that came from WordNet.
            english_only += e.cn.empty();
        }
        std::cout << "data_generator: examples.db " << examples.size() << " rows (" << english_only
                  << " from WordNet without Chinese), " << per_word.size() << " words, " << image.size() << " bytes\n";

        // The notes draw on word parts, confusable groups, memory hints, the finished example rows
        // and the dictionary rows, so they are built only after the examples are settled.
        datagen::NoteSources sources(datagen::read_word_parts(read_file(ecdict_dir / "wordroot.txt")),
                                     datagen::read_confusable_groups(read_file(ecdict_dir / "resemble.txt")),
                                     datagen::read_table(read_file(data_dir / "memory_hints.tsv")), examples, rows);
        std::map<std::string, std::string> notes;
        size_t sections = 0;
        for (const auto* row : shipped) {
            std::string note = sources.note(*row);
            // Counts "\n### " occurrences, one per section heading; `++at` moves past each match
            // so the same heading is not found again.
            for (size_t at = 0; (at = note.find("\n### ", at)) != std::string::npos; ++at) ++sections;
            // emplace keeps the first note when two shipped words differ only in case.
            notes.emplace(datagen::ascii_lower(row->word), std::move(note));
        }
        image = datagen::notes_image(notes);
        write_file(out_dir / "gpt_words.db", image);
        // The empty check avoids dividing by zero when no word is shipped.
        std::cout << "data_generator: gpt_words.db " << notes.size() << " notes, "
                  << (notes.empty() ? 0.0 : static_cast<double>(sections) / static_cast<double>(notes.size()))
                  << " sections per note, " << image.size() << " bytes\n";
    } catch (const std::exception& e) {
        // Every failure is reported with the program prefix and exit code 1; files already written
        // stay in place.
        std::cerr << "data_generator: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
