#include "core/scheduling/algorithm.h"

#include "core/base/row.h"
#include "core/scheduling/review_store.h"
#include "core/store/settings.h"

namespace core {

namespace {

// A requested algorithm: fsrs only when exactly "fsrs".
Algorithm requested(const std::string& text) { return algorithm_from_text(text, Algorithm::Mms); }

rec::Algorithm record_of(Algorithm a) { return a == Algorithm::Fsrs ? rec::Algorithm::Fsrs : rec::Algorithm::Mms; }

// An algorithm's entry; one without rows (total 0) shows whole zeros.
rec::AlgorithmStats stats_of(const AlgorithmAverages& a, bool with_fsrs_figures) {
    auto average = [&](double v, int places) { return a.total == 0 ? rec::Real(0) : rec::Real(round_to(v, places)); };
    rec::AlgorithmStats e;
    e.total = a.total;
    e.avg_reviews = average(a.avg_reviews, 1);
    e.avg_interval_days = average(a.avg_interval_days, 1);
    if (with_fsrs_figures) {
        e.avg_stability = average(a.avg_stability, 2);
        e.avg_difficulty = average(a.avg_difficulty, 2);
    }
    return e;
}

}  // namespace

Algorithm default_algorithm(Store& store) {
    const std::string fsrs(to_text(Algorithm::Fsrs));
    return algorithm_from_text(getSetting(store, "default_algorithm", getSetting(store, "algorithm", fsrs)),
                               Algorithm::Fsrs);
}

std::string getDefaultAlgorithm(Store& store) { return std::string(to_text(default_algorithm(store))); }

rec::AlgorithmChoice getAlgorithm(Store& store) { return {record_of(default_algorithm(store))}; }

rec::AlgorithmChoice setAlgorithm(Store& store, const std::string& algorithm) {
    const Algorithm a = requested(algorithm);
    const std::string t(to_text(a));
    setSetting(store, "algorithm", t);
    setSetting(store, "default_algorithm", t);
    return {record_of(a)};
}

rec::WordAlgorithm getWordAlgorithm(Store& store, std::int64_t word_id) {
    const auto row = read_review(store, word_id);
    const Algorithm a = row && row->algorithm ? *row->algorithm : default_algorithm(store);
    return {word_id, record_of(a), std::nullopt};
}

rec::WordAlgorithm setWordAlgorithm(Store& store, std::int64_t word_id, const std::string& algorithm) {
    const Algorithm a = requested(algorithm);
    assign_algorithm(store, word_id, a);
    return {word_id, record_of(a), true};
}

rec::AlgorithmBatch setWordAlgorithmBatch(Store& store, const json& word_ids, const std::string& algorithm) {
    const Algorithm a = requested(algorithm);
    std::int64_t count = 0;
    if (word_ids.is_array()) {
        Store::Transaction tx(store);
        for (const auto& id : word_ids) {
            assign_algorithm(store, id.is_number() ? id.get<std::int64_t>() : 0, a);
            ++count;
        }
        tx.commit();
    }
    return {count, record_of(a)};
}

rec::AbTestAssignment abTestAssign(Store& store, std::int64_t block_size) {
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
    return {mms, fsrs};
}

rec::AlgorithmComparison compareAlgorithms(Store& store) {
    // A missing MMS entry has no FSRS figures; a missing FSRS entry has them, as zeros. Rows of
    // a scheduler name other than the two are not counted.
    rec::AlgorithmComparison out{stats_of(AlgorithmAverages{}, true), stats_of(AlgorithmAverages{}, false)};
    for (const auto& a : algorithm_averages(store)) {
        if (a.algorithm == to_text(Algorithm::Fsrs)) out.fsrs = stats_of(a, true);
        if (a.algorithm == to_text(Algorithm::Mms)) out.mms = stats_of(a, true);
    }
    return out;
}

}  // namespace core
