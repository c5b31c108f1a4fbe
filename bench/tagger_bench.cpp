// The tagger and the checkers on the English example sentences of data/examples: tagging one
// sentence, matching a pattern, checking one sentence's grammar.
//
// With `--tag` it instead reads lines from stdin and writes, per line, the JSON array
// [[start byte, word, "Tag, Tag"], ...] of its terms; bench/tagger_agreement.mjs compares that
// with another tagger. With `--grammar` it counts the grammar checker's issues on the example
// sentences (all correct English, so each is a false alarm), per rule family. Run it from the repository root
// (it reads data/examples there).

#include "core/practice/grammar.h"
#include "core/practice/tagger.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifndef LEXIWELL_SOURCE_DIR
#define LEXIWELL_SOURCE_DIR "."
#endif

namespace {

const std::vector<std::string>& sentences() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const char* part : {"part1", "part2", "part3"}) {
            std::ifstream in(std::string(LEXIWELL_SOURCE_DIR) + "/data/examples/" + part + ".tsv");
            std::string line;
            while (std::getline(in, line)) {
                size_t a = line.find('\t');
                size_t b = line.find('\t', a + 1);
                if (a != std::string::npos && b != std::string::npos) out.push_back(line.substr(a + 1, b - a - 1));
            }
        }
        return out;
    }();
    return all;
}

void BM_TagSentence(benchmark::State& state) {
    const auto& all = sentences();
    size_t i = 0;
    for (auto _ : state) {
        core::TaggedText t(all[i++ % all.size()]);
        benchmark::DoNotOptimize(t.terms().data());
    }
}
BENCHMARK(BM_TagSentence);

void BM_MatchPattern(benchmark::State& state) {
    const auto& all = sentences();
    static const core::Pattern p("i #Verb #Determiner? #Noun");
    size_t i = 0;
    for (auto _ : state) {
        core::TaggedText t(all[i++ % all.size()]);
        benchmark::DoNotOptimize(t.match(p).size());
    }
}
BENCHMARK(BM_MatchPattern);

void BM_CheckSentence(benchmark::State& state) {
    const auto& all = sentences();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(core::checkSentenceGrammar(all[i++ % all.size()]).issues.size());
}
BENCHMARK(BM_CheckSentence);

// The rule family of an issue: its type, except for the two article rules of the agreement
// family and the two types of the gerund and infinitive family.
std::string family_of(const core::GrammarIssue& issue) {
    static const std::map<std::string, std::string> families = {{"capitalization", "1 capitalization"},
                                                                {"article", "2 article"},
                                                                {"agreement", "3 agreement"},
                                                                {"preposition", "4 preposition"},
                                                                {"word-order", "5 word order"},
                                                                {"tense", "6 tense"},
                                                                {"singular-plural", "7 singular-plural"},
                                                                {"double-negative", "8 double negative"},
                                                                {"comparative", "9 comparative"},
                                                                {"modal", "10 modal"},
                                                                {"gerund", "11 gerund-infinitive"},
                                                                {"infinitive", "11 gerund-infinitive"},
                                                                {"redundancy", "12 redundancy"},
                                                                {"confusable", "13 confusable"},
                                                                {"subjunctive", "14 subjunctive"}};
    if (issue.type == "article" && (issue.message.find("前通常需要 \"the\"") != std::string::npos ||
                                    issue.message.find("国家名") != std::string::npos))
        return "3 agreement";
    auto it = families.find(issue.type);
    return it != families.end() ? it->second : "tagger stage: " + issue.type;
}

// Issues the grammar checker raises on the example sentences, which are correct English: every
// one is a false alarm. Prints, per rule family, how many sentences raised it, then the most
// frequent messages.
int grammar_alarms() {
    const auto& all = sentences();
    std::map<std::string, size_t> by_type, by_message;
    std::map<std::string, std::string> example;
    size_t flagged = 0;
    for (const auto& s : all) {
        auto result = core::checkSentenceGrammar(s);
        if (!result.correct) ++flagged;
        std::map<std::string, bool> seen;
        for (const auto& issue : result.issues) {
            const std::string family = family_of(issue);
            if (!seen[family]) ++by_type[family];
            seen[family] = true;
            std::string key = issue.type + " | " + issue.message + " | " + issue.suggestion;
            if (!by_message[key]++) example[key] = s;
        }
    }
    std::cout << "sentences " << all.size() << ", with any issue " << flagged << " ("
              << (100.0 * static_cast<double>(flagged) / static_cast<double>(all.size())) << " %)\n";
    for (const auto& [type, n] : by_type)
        std::cout << "  " << type << ": " << n << " sentences ("
                  << (100.0 * static_cast<double>(n) / static_cast<double>(all.size())) << " %)\n";
    std::vector<std::pair<size_t, std::string>> top;
    for (const auto& [k, n] : by_message) top.emplace_back(n, k);
    std::sort(top.rbegin(), top.rend());
    for (size_t k = 0; k < top.size() && k < 400; ++k)
        std::cout << "  " << top[k].first << "  " << top[k].second << "   e.g. " << example[top[k].second] << "\n";
    return 0;
}

int dump_tags() {
    std::string line;
    while (std::getline(std::cin, line)) {
        auto row = nlohmann::json::array();
        core::TaggedText text(line);
        for (const auto& t : text.terms()) {
            if (t.text.empty()) continue;
            std::string tags;
            for (auto n : t.tags.names()) tags += (tags.empty() ? "" : ", ") + std::string(n);
            row.push_back({t.start, t.text, tags});
        }
        std::cout << row.dump() << '\n';
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--tag") return dump_tags();
    if (argc > 1 && std::string(argv[1]) == "--grammar") return grammar_alarms();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
