// The part-of-speech lexicon of the tagger, derived from ECDICT (its entries and their
// inflection forms) and WordNet 3.0 (how often each sense was tagged in a corpus, per part of
// speech). Writes a C++ source file holding one sorted text table, "form\treadings\n" per line:
// the readings are letters, the likeliest first (see core/practice/tagger.cpp for the letters).
//
//     pos_lexicon_gen ECDICT_DIR WORDNET_DIR OUT.cpp

#include "ecdict_source.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool is_plain_word(const std::string& w) {
    if (w.empty() || w.size() > 30) return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || c == '\'')) return false;
    return true;
}

std::string lower(std::string w) {
    for (char& c : w)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return w;
}

// Coarse parts of speech of a lemma: 0 noun, 1 verb, 2 adjective, 3 adverb.
using Weights = std::array<double, 4>;

int wordnet_part(char digit) {
    switch (digit) {
        case '1':
            return 0;
        case '2':
            return 1;
        case '3':
        case '5':
            return 2;
        case '4':
            return 3;
        default:
            return -1;
    }
}

// Sense counts of WordNet's tagged corpus (cntlist.rev: "lemma%p:..:.. sense count"), plus a
// small share for each synset in the index files, so that words never seen in the corpus still
// lean towards the part of speech with more senses.
std::map<std::string, Weights> wordnet_weights(const std::filesystem::path& dir) {
    std::map<std::string, Weights> out;
    std::istringstream counts(read_file(dir / "cntlist.rev"));
    std::string key, sense, count;
    while (counts >> key >> sense >> count) {
        size_t pct = key.find('%');
        if (pct == std::string::npos || pct + 1 >= key.size()) continue;
        int part = wordnet_part(key[pct + 1]);
        if (part < 0) continue;
        out[key.substr(0, pct)][static_cast<size_t>(part)] += std::stod(count);
    }
    static const std::pair<int, const char*> files[] = {
        {0, "index.noun"}, {1, "index.verb"}, {2, "index.adj"}, {3, "index.adv"}};
    for (const auto& [part, name] : files) {
        std::istringstream in(read_file(dir / name));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ' ') continue;
            std::istringstream f(line);
            std::string lemma, pos;
            int synsets = 0;
            f >> lemma >> pos >> synsets;
            out[lemma][static_cast<size_t>(part)] += 0.2 * synsets;
        }
    }
    return out;
}

// Fallback weights from the parts of speech ECDICT's Chinese translation lists ("n. ...",
// "vt. ...", "a. ..."), earlier ones weighing more.
Weights translation_weights(const std::string& translation) {
    Weights w{};
    double weight = 3;
    size_t pos = 0;
    while (pos < translation.size()) {
        size_t end = translation.find("\\n", pos);
        if (end == std::string::npos) end = translation.size();
        std::string line = translation.substr(pos, end - pos);
        pos = end + 2;
        size_t dot = line.find(". ");
        if (dot == std::string::npos || dot > 5) continue;
        std::string p = line.substr(0, dot);
        int part = -1;
        if (p == "n")
            part = 0;
        else if (p == "v" || p == "vt" || p == "vi")
            part = 1;
        else if (p == "a" || p == "adj")
            part = 2;
        else if (p == "adv" || p == "ad")
            part = 3;
        if (part < 0 || w[static_cast<size_t>(part)] > 0) continue;
        w[static_cast<size_t>(part)] = weight;
        weight = std::max(1.0, weight - 1);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pos_lexicon_gen ECDICT_DIR WORDNET_DIR OUT.cpp\n";
        return 2;
    }
    try {
        const auto entries = datagen::read_ecdict(read_file(std::filesystem::path(argv[1]) / "ecdict.csv"));
        const auto wordnet = wordnet_weights(argv[2]);

        auto weights_of = [&](const std::string& lemma, const std::string* translation) {
            auto it = wordnet.find(lemma);
            if (it != wordnet.end()) return it->second;
            return translation ? translation_weights(*translation) : Weights{};
        };

        // form -> reading letter -> weight
        std::map<std::string, std::map<char, double>> readings;
        auto add = [&](const std::string& form, char reading, double weight) {
            if (weight <= 0 || !is_plain_word(form)) return;
            double& w = readings[form][reading];
            w = std::max(w, weight);
        };
        std::map<std::string, const datagen::SourceEntry*> by_word;
        for (const auto& e : entries) by_word.emplace(lower(e.word), &e);

        for (const auto& e : entries) {
            const std::string word = lower(e.word);
            if (!is_plain_word(word)) continue;
            Weights w = weights_of(word, &e.translation);
            // An inflected form's own entry ("questions": 0:question) adds no base readings
            // unless WordNet knows it as a word of its own.
            const bool inflected = e.exchange.find("0:") != std::string::npos;
            if (inflected && !wordnet.count(word)) w = Weights{};
            add(word, 'n', w[0]);
            add(word, 'v', w[1]);
            add(word, 'a', w[2]);
            add(word, 'b', w[3]);
            // Inflections listed by the lemma: p past, d participle, i -ing, 3 third person,
            // s plural, r comparative, t superlative.
            std::istringstream ex(e.exchange);
            std::string item;
            while (std::getline(ex, item, '/')) {
                if (item.size() < 3 || item[1] != ':') continue;
                const std::string form = lower(item.substr(2));
                switch (item[0]) {
                    case 'p':
                        add(form, 'p', w[1]);
                        break;
                    case 'd':
                        add(form, 'd', w[1]);
                        break;
                    case 'i':
                        add(form, 'g', w[1]);
                        break;
                    case '3':
                        add(form, '3', w[1]);
                        break;
                    case 's':
                        add(form, 'N', w[0]);
                        break;
                    case 'r':
                        add(form, 'c', std::max(w[2], w[3]));
                        break;
                    case 't':
                        add(form, 's', std::max(w[2], w[3]));
                        break;
                    default:
                        break;
                }
            }
        }

        std::ofstream out(argv[3], std::ios::binary);
        out << "// Generated by pos_lexicon_gen from ECDICT and WordNet 3.0; do not edit.\n"
               "#include <string_view>\n\n"
               "namespace core {\n"
               "extern const std::string_view kPosLexicon;\n"
               "const std::string_view kPosLexicon = R\"LEX(";
        size_t count = 0;
        for (const auto& [form, rs] : readings) {
            std::vector<std::pair<double, char>> sorted;
            double top = 0;
            for (const auto& [r, w] : rs) top = std::max(top, w);
            for (const auto& [r, w] : rs)
                if (w >= top * 0.01) sorted.emplace_back(w, r);
            // Heavier first; between equal weights the base form before its inflections.
            static const std::string order = "vnab3pdgNcs";
            std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
                if (x.first != y.first) return x.first > y.first;
                return order.find(x.second) < order.find(y.second);
            });
            out << form << '\t';
            for (const auto& [w, r] : sorted) out << r;
            out << '\n';
            ++count;
        }
        out << ")LEX\";\n}  // namespace core\n";
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
        std::cerr << "pos_lexicon_gen: " << count << " forms\n";
    } catch (const std::exception& e) {
        std::cerr << "pos_lexicon_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
