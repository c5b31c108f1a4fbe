// Data generator: derives the built-in dictionary database and word lists from ECDICT and
// WordNet. Run by the build; the same inputs always give the same bytes.
//
// usage: data_generator ECDICT_DIR WORDNET_DIR OUT_DIR
//   writes OUT_DIR/ecdict.db and OUT_DIR/word_lists/<list>.json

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
    if (argc != 4) {
        std::cerr << "usage: data_generator ECDICT_DIR WORDNET_DIR OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path ecdict_dir = argv[1], wordnet_dir = argv[2], out_dir = argv[3];
        auto entries = datagen::read_ecdict(read_file(ecdict_dir / "ecdict.csv"));
        datagen::WordNet wordnet;
        wordnet.load(wordnet_dir);

        std::vector<datagen::DictRow> rows;
        rows.reserve(entries.size());
        for (const auto& e : entries) rows.push_back(datagen::dictionary_row(e, wordnet));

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
