/*
 * Builds and scores the yes/no vocabulary test. `vocabTestGenerate` draws real headwords from the
 * store, labels each with a randomly chosen band, appends a leading run of the fixed pseudo-word
 * list and shuffles the whole set. `vocabTestSubmit` turns the returned answers into hit rate
 * minus false-alarm rate and scales that to a size estimate. Each answer carries its own `is_real`
 * flag, so scoring needs no state kept from generation.
 */
#include "core/practice/vocab_test.h"

#include "core/base/row.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>

namespace core {

json vocabTestGenerate(Store& store, Rng& rng, std::int64_t per_band, std::int64_t pseudo_count, WordSource source) {
    // A negative per_band becomes 0, so `wanted` is never negative; per_band 4 asks for 4 x 5 = 20
    // words.
    per_band = std::max<std::int64_t>(0, per_band);
    const std::int64_t wanted = per_band * static_cast<std::int64_t>(kVocabBands.size());

    std::vector<std::string> candidates;
    if (source == WordSource::Learned) candidates = random_headwords(store, wanted, true);
    // The Learned draw is replaced by a draw over the whole library only when it returns fewer
    // than per_band words, not fewer than `wanted`. With per_band 4 and 7 learned words, the 7 are
    // kept.
    if (source != WordSource::Learned || static_cast<std::int64_t>(candidates.size()) < per_band)
        candidates = random_headwords(store, wanted, false);

    std::vector<json> items;
    for (const auto& c : candidates) {
        // The band is drawn separately for each word and does not come from the word itself.
        const auto band = kVocabBands[static_cast<size_t>(rng.between(0, kVocabBands.size() - 1))];
        items.push_back({{"word", c}, {"is_real", true}, {"band", band}});
    }
    // Pseudo-words are always taken from the front of the list; 30 gives all 20, and -1 gives
    // none.
    const auto pseudo = static_cast<size_t>(std::clamp<std::int64_t>(pseudo_count, 0, kPseudoWords.size()));
    for (size_t i = 0; i < pseudo; ++i)
        items.push_back({{"word", kPseudoWords[i]}, {"is_real", false}, {"band", "pseudo"}});
    // Shuffling after appending keeps the pseudo-words from all landing at the end.
    rng.shuffle(items);

    json bands = json::array();
    for (const char* b : kVocabBands) bands.push_back(b);
    return {{"total_questions", items.size()}, {"bands", bands}, {"test_words", items}};
}

json vocabTestSubmit(const std::vector<TestAnswer>& answers) {
    std::int64_t real = 0, hits = 0, pseudo = 0, false_alarms = 0;
    for (const auto& a : answers) {
        if (a.is_real) {
            ++real;
            hits += a.known ? 1 : 0;
        } else {
            ++pseudo;
            false_alarms += a.known ? 1 : 0;
        }
    }
    // A group with no answers gets rate 0 rather than a division by zero.
    const double h = real ? static_cast<double>(hits) / static_cast<double>(real) : 0.0;
    const double f = pseudo ? static_cast<double>(false_alarms) / static_cast<double>(pseudo) : 0.0;
    const double adjusted = std::max(0.0, h - f);
    // With 18 of 20 real words known (h 0.9) and 2 of 10 pseudo-words claimed (f 0.2), adjusted is
    // 0.7. That gives an estimate of 14000, adjusted_score 70 and confidence "medium", because 0.7
    // is not above 0.7.
    const auto estimate = static_cast<std::int64_t>(round_half_up(20000.0 * adjusted));
    const char* confidence = adjusted > 0.7 ? "high" : adjusted > 0.4 ? "medium" : "low";
    // Answers carry no band, so the breakdown has the single row "all".
    json breakdown =
        json::array({{{"band", "all"}, {"hit_rate", h}, {"hits", hits}, {"total", real}, {"estimated", estimate}}});
    return {{"estimated_vocab", estimate},
            {"hit_rate", h},
            {"false_alarm_rate", f},
            {"adjusted_score", static_cast<std::int64_t>(round_half_up(100.0 * adjusted))},
            {"confidence_level", confidence},
            {"band_breakdown", breakdown}};
}

}  // namespace core
