#include "core/scheduling/algorithm.h"

#include "core/base/row.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

namespace core {

namespace {

json text_json(Algorithm a) { return std::string(to_text(a)); }

// An algorithm's entry; one without rows (total 0) shows whole zeros.
json to_json(const AlgorithmAverages& a, bool with_fsrs_figures) {
    auto average = [&](double v, int places) { return a.total == 0 ? json(0) : json(round_to(v, places)); };
    json e = {{"total", a.total},
              {"avg_reviews", average(a.avg_reviews, 1)},
              {"avg_interval_days", average(a.avg_interval_days, 1)}};
    if (with_fsrs_figures) {
        e["avg_stability"] = average(a.avg_stability, 2);
        e["avg_difficulty"] = average(a.avg_difficulty, 2);
    }
    return e;
}

}  // namespace

Algorithm default_algorithm(Store& store) { return settings::default_algorithm(store); }

json getAlgorithm(Store& store) { return {{"algorithm", text_json(default_algorithm(store))}}; }

json setAlgorithm(Store& store, Algorithm algorithm) {
    settings::set_default_algorithm(store, algorithm);
    return {{"algorithm", text_json(algorithm)}};
}

json getWordAlgorithm(Store& store, std::int64_t word_id) {
    const auto row = read_review(store, word_id);
    const Algorithm a = row && row->algorithm ? *row->algorithm : default_algorithm(store);
    return {{"word_id", word_id}, {"algorithm", text_json(a)}};
}

json setWordAlgorithm(Store& store, std::int64_t word_id, Algorithm algorithm) {
    assign_algorithm(store, word_id, algorithm);
    return {{"word_id", word_id}, {"algorithm", text_json(algorithm)}, {"success", true}};
}

json setWordAlgorithmBatch(Store& store, const std::vector<std::int64_t>& word_ids, Algorithm algorithm) {
    Store::Transaction tx(store);
    for (const std::int64_t id : word_ids) assign_algorithm(store, id, algorithm);
    tx.commit();
    return {{"count", word_ids.size()}, {"algorithm", text_json(algorithm)}};
}

json abTestAssign(Store& store, std::int64_t block_size) {
    const std::vector<std::int64_t> ids = unreviewed_word_ids(store);
    const std::int64_t block = std::max<std::int64_t>(1, block_size);
    std::int64_t mms = 0, fsrs = 0, p = 0;
    Store::Transaction tx(store);
    for (const std::int64_t id : ids) {
        // Blocks of `block` words alternate, starting with MMS.
        const bool even = (p++ / block) % 2 == 0;
        assign_algorithm(store, id, even ? Algorithm::Mms : Algorithm::Fsrs);
        (even ? mms : fsrs)++;
    }
    tx.commit();
    return {{"mms", mms}, {"fsrs", fsrs}};
}

json compareAlgorithms(Store& store) {
    json out = json::object();
    for (const auto& a : algorithm_averages(store)) out[a.algorithm] = to_json(a, true);
    // A missing MMS entry has no FSRS figures; a missing FSRS entry has them, as zeros.
    const std::string mms(to_text(Algorithm::Mms)), fsrs(to_text(Algorithm::Fsrs));
    if (!out.contains(mms)) out[mms] = to_json(AlgorithmAverages{}, false);
    if (!out.contains(fsrs)) out[fsrs] = to_json(AlgorithmAverages{}, true);
    return out;
}

}  // namespace core
