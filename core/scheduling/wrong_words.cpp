/*
 * Builds the wrong-word book from logged spelling errors. logQuizError stores one mistake and one
 * lapse together, and getWrongWords reads the newest errors joined with their words. analyse turns
 * the newest 200 events into one entry per English word, ranked by error count, and picks out
 * stubborn ones. getErrorAnalysis, getWrongWordsAdvice and createWrongWordsReviewQueue all read
 * from that one analysis. The special queue lives as JSON under kReviewQueueKey: created or
 * removed by createWrongWordsReviewQueue, read back by getReviewQueue, and turned into words in
 * list order by wordsByIds.
 */
#include "core/scheduling/wrong_words.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/spelling_errors.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace core {

namespace {

// Only the newest 200 events are analysed, so every total below counts at most 200 errors.
constexpr std::int64_t kAnalysedEvents = 200;
constexpr size_t kRecentProfile = 20;
constexpr size_t kRecentGroup = 30;
constexpr size_t kFrequentGroup = 20;
constexpr size_t kFocusWords = 5;

// A word id from a number or numeric text; nullopt for anything else or for a value that is
// not a whole number.
std::optional<std::int64_t> id_value(const json& v) {
    // NaN is the starting value so that booleans, null, arrays and objects all fail the check at
    // the end.
    double d = std::nan("");
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) d = v.get<double>();
    if (v.is_string()) {
        std::string text = v.get<std::string>();
        // Text is trimmed of spaces, tabs, CR and LF; text that is all whitespace has no id.
        size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
        if (b == std::string::npos) return std::nullopt;
        text = text.substr(b, e - b + 1);
        char* end = nullptr;
        d = std::strtod(text.c_str(), &end);
        // All of the trimmed text must parse: " 7 " gives 7, "12abc" and "3.5" give none, and
        // "1e3" gives 1000.
        if (end != text.c_str() + text.size()) return std::nullopt;
    }
    // The 9e15 bound keeps the value inside the range where doubles hold whole numbers exactly, so
    // the cast cannot lose digits.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Ids of a list in order, without zeros, non-numbers and repeats.
std::vector<std::int64_t> distinct_ids(const std::vector<json>& values) {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> seen;
    for (const auto& v : values) {
        auto id = id_value(v);
        // The first occurrence wins: [3, "3", 0, "x", 5, 3] gives [3, 5].
        if (!id || *id == 0 || !seen.insert(*id).second) continue;
        ids.push_back(*id);
    }
    return ids;
}

// The error events of the book and the words ranked from them.
struct Analysis {
    std::vector<rec::WrongWordRow> events;    // newest first, at most 200
    std::vector<rec::WrongWordRow> frequent;  // one entry per word, most errors first, at most 20
    // Taken from the 20 frequent entries only, not from every analysed word.
    std::vector<rec::WrongWordRow> stubborn;  // frequent entries with repeated errors or lapses
    // Counted before the cut to 20, so it can exceed the size of `frequent`.
    size_t unique_words = 0;
};

Analysis analyse(Store& store) {
    Analysis a;
    a.events = getWrongWords(store, kAnalysedEvents);

    // One entry per English word: its most recent event, carrying the largest error count.
    std::vector<rec::WrongWordRow> entries;
    std::unordered_map<std::string, size_t> index;
    for (const auto& e : a.events) {
        // Events arrive newest first, so each word keeps its newest event. Older events only raise
        // its error count. The key is the English text, so two word ids with the same spelling
        // merge.
        auto [it, fresh] = index.try_emplace(e.english, entries.size());
        if (fresh)
            entries.push_back(e);
        else
            entries[it->second].error_count = std::max(entries[it->second].error_count, e.error_count);
    }
    a.unique_words = entries.size();

    // The stable sort keeps newest-first order among equal counts. For example, events A(3), B(1),
    // A(2) give A(3) then B(1).
    std::stable_sort(entries.begin(), entries.end(), [](const rec::WrongWordRow& x, const rec::WrongWordRow& y) {
        return x.error_count > y.error_count;
    });
    if (entries.size() > kFrequentGroup) entries.resize(kFrequentGroup);
    a.frequent = std::move(entries);
    for (const auto& e : a.frequent)
        if (e.error_count >= 2 || e.leech_count > 0 || e.lapses > 0) a.stubborn.push_back(e);
    return a;
}

struct Group {
    rec::WrongWordGroup key;
    const char* name;
    std::vector<rec::WrongWordRow> words;
    // Kept apart from words.size() because the recent group lists at most 30 events but counts all
    // analysed events.
    size_t count;
};

std::vector<Group> groups_of(const Analysis& a) {
    std::vector<rec::WrongWordRow> recent(a.events.begin(), a.events.begin() + std::min(a.events.size(), kRecentGroup));
    // The recent group comes first; createWrongWordsReviewQueue falls back to it when no key
    // matches.
    return {
        {rec::WrongWordGroup::Recent, "近期错误", std::move(recent), a.events.size()},
        {rec::WrongWordGroup::Frequent, "高频错误", a.frequent, a.frequent.size()},
        {rec::WrongWordGroup::Stubborn, "顽固词", a.stubborn, a.stubborn.size()},
    };
}

std::int64_t count_of(size_t n) { return static_cast<std::int64_t>(n); }

// Any key other than frequent or stubborn gets the recent title.
const char* queue_title(rec::WrongWordGroup key) {
    if (key == rec::WrongWordGroup::Frequent) return "高频错题专项复习";
    if (key == rec::WrongWordGroup::Stubborn) return "顽固词专项复习";
    return "近期错题专项复习";
}

std::optional<std::string> nullable_text(const json& row, const char* column) {
    if (!row_has(row, column)) return std::nullopt;
    return row_text(row, column);
}

// The stored queue as a record; nullopt when it is not one a screen can use.
std::optional<rec::WrongWordQueue> stored_queue(const json& stored) {
    // An object without a non-empty `ids` array is rejected; the ids that pass this check are then
    // cleaned by distinct_ids.
    if (!stored.is_object() || !stored.contains("ids") || !stored["ids"].is_array() || stored["ids"].empty())
        return std::nullopt;
    rec::WrongWordQueue q;
    q.type = row_text(stored, "type");
    q.title = row_text(stored, "title");
    q.ids = distinct_ids(std::vector<json>(stored["ids"].begin(), stored["ids"].end()));
    q.created_at = row_text(stored, "created_at");
    return q;
}

}  // namespace

rec::SuccessResult logQuizError(Store& store, std::int64_t word_id, const std::string& user_input,
                                const std::string& correct_word) {
    // A word id of 0 is looked up by the trimmed, lower-cased correct answer.
    if (word_id == 0) {
        if (auto id = word_id_of(store, trim_lower(correct_word))) word_id = *id;
    }
    if (word_id == 0) return {false};
    // The error row and the lapse share one transaction, committed only after both are written.
    Store::Transaction tx(store);
    log_spelling_error(store, {word_id, user_input, correct_word, "quiz"});
    add_quiz_lapse(store, word_id);
    tx.commit();
    return {true};
}

std::vector<rec::WrongWordRow> getWrongWords(Store& store, std::int64_t limit) {
    const auto rows = recent_spelling_errors(store, limit);
    std::vector<rec::WrongWordRow> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        rec::WrongWordRow w;
        w.word_id = row_int(row, "word_id");
        w.english = row_text(row, "english");
        w.chinese = row_text(row, "chinese");
        w.phonetic = nullable_text(row, "phonetic");
        w.part_of_speech = nullable_text(row, "part_of_speech");
        w.level = nullable_text(row, "level");
        w.user_input = nullable_text(row, "user_input");
        w.correct_word = nullable_text(row, "correct_word");
        w.error_type = nullable_text(row, "error_type");
        w.created_at = nullable_text(row, "created_at");
        w.total_reviews = row_int(row, "total_reviews");
        w.lapses = row_int(row, "lapses");
        w.leech_count = row_int(row, "leech_count");
        // Read with 1 as the fallback, so an event without a count counts once.
        w.error_count = row_int(row, "error_count", 1);
        out.push_back(std::move(w));
    }
    return out;
}

rec::ErrorAnalysis getErrorAnalysis(Store& store) {
    const Analysis a = analyse(store);
    rec::ErrorAnalysis out;
    // This is the number of analysed events, so at most 200, not every error ever logged.
    out.profile.total_errors = count_of(a.events.size());
    out.profile.unique_wrong_words = count_of(a.unique_words);
    out.profile.stubborn_count = count_of(a.stubborn.size());
    out.profile.recent_errors.assign(a.events.begin(), a.events.begin() + std::min(a.events.size(), kRecentProfile));
    // Patterns come in group order: recent, frequent, stubborn.
    for (auto& g : groups_of(a)) out.patterns.push_back({g.key, g.name, count_of(g.count), std::move(g.words)});
    return out;
}

rec::WrongWordsAdvice getWrongWordsAdvice(Store& store) {
    const Analysis a = analyse(store);
    const size_t total = a.events.size(), stubborn = a.stubborn.size();

    rec::WrongWordGroup kind = rec::WrongWordGroup::Recent;
    std::string title = "先复习近期错题";
    const std::vector<rec::WrongWordRow>* focus = &a.events;
    // Stubborn words take priority over frequent ones, which take priority over recent events.
    if (!a.stubborn.empty()) {
        kind = rec::WrongWordGroup::Stubborn, title = "先处理顽固词", focus = &a.stubborn;
    } else if (!a.frequent.empty()) {
        kind = rec::WrongWordGroup::Frequent, title = "先处理高频错题", focus = &a.frequent;
    }
    rec::WrongWordsAdvice out;
    out.focus_words.assign(focus->begin(), focus->begin() + std::min(focus->size(), kFocusWords));
    const auto& focus_words = out.focus_words;
    // This clamps the focus size to 1..10, and since focus holds at most 5, it is that size or 10
    // when empty: 3 focus words give 3.
    const size_t size = std::max<size_t>(1, std::min<size_t>(10, focus_words.empty() ? 10 : focus_words.size()));

    std::string message;
    if (total == 0)
        message = "目前没有错题，保持现在的学习节奏。";
    else if (stubborn > 0)
        message = "有" + std::to_string(stubborn) + "个顽固词，今天建议先慢速处理，别急着刷量。";
    else
        message = "高频错题比较集中，建议先复习前" + std::to_string(std::min<size_t>(5, a.frequent.size())) + "个。";

    // Advice steps are only given when there is at least one analysed error.
    if (total > 0) {
        const std::string detail =
            focus_words.empty() ? "/wrong-words" : "/word-detail?id=" + std::to_string(focus_words[0].word_id);
        out.steps.push_back(
            rec::AdvicePageStep{rec::AdvicePage::Detail, "先看详情", "打开重点错词，确认释义、例句和助记。", detail});
        out.steps.push_back(rec::AdviceReviewStep{rec::AdviceReview::Review, "专项复习",
                                                  title + "，建议本轮控制在" + std::to_string(size) + "个词以内。",
                                                  kind, count_of(size)});
        out.steps.push_back(rec::AdvicePageStep{rec::AdvicePage::Quiz, "再测一次",
                                                "复习后用拼写、选择或听写验证，答错会继续进入错题本。", "/quiz"});
    }
    out.summary = {count_of(total), count_of(a.unique_words), count_of(stubborn), kind, title, message};
    return out;
}

rec::WrongWordsQueueResult createWrongWordsReviewQueue(Store& store, WrongWordsKind kind, std::int64_t limit) {
    const std::vector<Group> groups = groups_of(analyse(store));
    const Group* group = &groups[0];
    // The group is matched by comparing the texts of `kind` and the group key; the recent group is
    // the default.
    for (const auto& g : groups)
        if (to_text(kind) == rec::to_text(g.key)) group = &g;

    // A limit of 0 or less takes nothing, so the stored queue is removed and success is false.
    const size_t take = limit <= 0 ? 0 : std::min(group->words.size(), static_cast<size_t>(limit));
    std::vector<json> candidates;
    for (size_t i = 0; i < take; ++i) candidates.push_back(group->words[i].word_id);

    rec::WrongWordsQueueResult out;
    out.queue.type = "wrong_words:" + std::string(rec::to_text(group->key));
    out.queue.title = queue_title(group->key);
    // Repeated ids are dropped, so the recent group, which can list one word several times, may
    // queue fewer ids than `limit`.
    out.queue.ids = distinct_ids(candidates);
    out.queue.created_at = store.clock().iso_utc();
    if (out.queue.ids.empty())
        store.kv().remove(kReviewQueueKey);
    else
        store.kv().write(kReviewQueueKey, rec::to_json(out.queue).dump());
    out.success = !out.queue.ids.empty();
    out.count = count_of(out.queue.ids.size());
    out.words = wordsByIds(store, json(out.queue.ids));
    return out;
}

rec::ReviewQueueAnswer getReviewQueue(Store& store) {
    rec::ReviewQueueAnswer out;
    auto stored = store.kv().read(kReviewQueueKey);
    if (!stored) return out;
    // Parsing does not throw; text that is not valid JSON yields a value that stored_queue
    // rejects, and the stored entry stays as it is.
    out.queue = stored_queue(json::parse(*stored, nullptr, false));
    if (!out.queue) return out;
    out.words = wordsByIds(store, json(out.queue->ids));
    // Every queued word has been deleted since: the queue is spent.
    if (out.words.empty()) store.kv().remove(kReviewQueueKey);
    return out;
}

rec::SuccessResult clearReviewQueue(Store& store) {
    store.kv().remove(kReviewQueueKey);
    return {true};
}

std::vector<rec::QueueWord> wordsByIds(Store& store, const json& ids) {
    std::vector<json> values;
    // Anything other than an array yields no ids, and so no words.
    if (ids.is_array())
        for (const auto& v : ids) values.push_back(v);
    const std::vector<std::int64_t> wanted = distinct_ids(values);
    if (wanted.empty()) return {};

    std::unordered_map<std::int64_t, size_t> position;
    for (size_t i = 0; i < wanted.size(); ++i) position.emplace(wanted[i], i);
    std::vector<rec::QueueWord> words;
    for (const auto& row : words_with_reviews(store, wanted)) {
        rec::QueueWord w;
        rec::read_row(row, w);
        words.push_back(std::move(w));
    }
    // words_with_reviews returns rows in no fixed order, so they are sorted back into the order of
    // the list; ids without a word simply do not appear.
    std::stable_sort(words.begin(), words.end(), [&](const rec::QueueWord& x, const rec::QueueWord& y) {
        return position.at(x.id) < position.at(y.id);
    });
    return words;
}

}  // namespace core
