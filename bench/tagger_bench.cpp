// The tagger and the checkers on the English example sentences of data/examples: tagging one
// sentence, matching a pattern, checking one sentence's grammar.
//
// With `--tag` it instead reads lines from stdin and writes, per line, the JSON array
// [[start byte, word, "Tag, Tag"], ...] of its terms; bench/tagger_agreement.mjs compares that
// with another tagger. Run it from the repository root (it reads data/examples there).

#include "core/practice/tagger.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
