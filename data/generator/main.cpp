// Data generator: derives the built-in dictionary database and word lists from ECDICT and
// WordNet. Run by the build; the same inputs always give the same bytes.
//
// usage: data_generator ECDICT_DIR WORDNET_DIR DATA_DIR OUT_DIR
//   reads the authored corrections of DATA_DIR (headword_fixes.tsv, phonetic_fixes.tsv) and
//   writes OUT_DIR/ecdict.db and OUT_DIR/word_lists/<list>.json

#include "corrections.h"
#include "ecdict_source.h"
#include "outputs.h"
#include "wordnet.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    if (argc != 5) {
        std::cerr << "usage: data_generator ECDICT_DIR WORDNET_DIR DATA_DIR OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path ecdict_dir = argv[1], wordnet_dir = argv[2], data_dir = argv[3], out_dir = argv[4];
        auto entries = datagen::read_ecdict(read_file(ecdict_dir / "ecdict.csv"));
        datagen::apply_headword_fixes(entries, datagen::read_table(read_file(data_dir / "headword_fixes.tsv")));
        datagen::WordNet wordnet;
        wordnet.load(wordnet_dir);

        std::vector<datagen::DictRow> rows;
        rows.reserve(entries.size());
        for (const auto& e : entries) rows.push_back(datagen::dictionary_row(e, wordnet));
        datagen::apply_phonetic_fixes(rows, datagen::read_table(read_file(data_dir / "phonetic_fixes.tsv")));
        auto odd = datagen::phonetic_symbol_report(rows);
        std::cout << "data_generator: " << odd.size() << " phonetics with symbols outside the IPA inventory\n";
        for (const auto& line : odd) std::cout << "data_generator:   " << line << "\n";

        for (const auto& spec : datagen::list_specs()) {
            auto list = datagen::build_list(spec, rows);
            write_file(out_dir / "word_lists" / (spec.name + ".json"), datagen::list_text(list));
            std::cout << "data_generator: word_lists/" << spec.name << ".json " << list.size() << " entries\n";
        }
        std::string image = datagen::dictionary_image(rows);
        write_file(out_dir / "ecdict.db", image);
        std::cout << "data_generator: ecdict.db " << rows.size() << " rows, " << image.size() << " bytes\n";
    } catch (const std::exception& e) {
        std::cerr << "data_generator: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
