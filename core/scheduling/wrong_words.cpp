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

constexpr std::int64_t kAnalysedEvents = 200;
constexpr size_t kRecentProfile = 20;
constexpr size_t kRecentGroup = 30;
constexpr size_t kFrequentGroup = 20;
constexpr size_t kFocusWords = 5;

// A word id from a number or numeric text; nullopt for anything else or for a value that is
// not a whole number.
std::optional<std::int64_t> id_value(const json& v) {
    double d = std::nan("");
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) d = v.get<double>();
    if (v.is_string()) {
        std::string text = v.get<std::string>();
        size_t b = text.find_first_not_of(" \t\r\n"), e = text.find_last_not_of(" \t\r\n");
        if (b == std::string::npos) return std::nullopt;
        text = text.substr(b, e - b + 1);
        char* end = nullptr;
        d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) return std::nullopt;
    }
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// Ids of a list in order, without zeros, non-numbers and repeats.
std::vector<std::int64_t> distinct_ids(const std::vector<json>& values) {
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> seen;
    for (const auto& v : values) {
        auto id = id_value(v);
        if (!id || *id == 0 || !seen.insert(*id).second) continue;
        ids.push_back(*id);
    }
    return ids;
}

// The error events of the book and the words ranked from them.
struct Analysis {
    std::vector<json> events;    // newest first, at most 200
    std::vector<json> frequent;  // one entry per word, most errors first, at most 20
    std::vector<json> stubborn;  // frequent entries with repeated errors or lapses
    size_t unique_words = 0;
};

Analysis analyse(Store& store) {
    Analysis a;
    for (auto& row : getWrongWords(store, kAnalysedEvents)) a.events.push_back(row);

    // One entry per English word: its most recent event, carrying the largest error count.
    std::vector<json> entries;
    std::unordered_map<std::string, size_t> index;
    for (const auto& e : a.events) {
        const std::string english = row_text(e, "english");
        const std::int64_t count = row_int(e, "error_count", 1);
        auto [it, fresh] = index.try_emplace(english, entries.size());
        if (fresh) {
            entries.push_back(e);
            entries.back()["error_count"] = count;
        } else if (count > row_int(entries[it->second], "error_count", 1)) {
            entries[it->second]["error_count"] = count;
        }
    }
    a.unique_words = entries.size();

    std::stable_sort(entries.begin(), entries.end(), [](const json& x, const json& y) {
        return row_int(x, "error_count", 1) > row_int(y, "error_count", 1);
    });
    if (entries.size() > kFrequentGroup) entries.resize(kFrequentGroup);
    a.frequent = std::move(entries);
    for (const auto& e : a.frequent)
        if (row_int(e, "error_count", 1) >= 2 || row_int(e, "leech_count") > 0 || row_int(e, "lapses") > 0)
            a.stubborn.push_back(e);
    return a;
}

struct Group {
    const char* key;
    const char* name;
    std::vector<json> words;
    size_t count;
};

std::vector<Group> groups_of(const Analysis& a) {
    std::vector<json> recent(a.events.begin(), a.events.begin() + std::min(a.events.size(), kRecentGroup));
    return {
        {"recent", "近期错误", std::move(recent), a.events.size()},
        {"frequent", "高频错误", a.frequent, a.frequent.size()},
        {"stubborn", "顽固词", a.stubborn, a.stubborn.size()},
    };
}

json list_of(const std::vector<json>& rows) {
    json out = json::array();
    for (const auto& r : rows) out.push_back(r);
    return out;
}

json analysis_json(const Analysis& a) {
    std::vector<json> recent(a.events.begin(), a.events.begin() + std::min(a.events.size(), kRecentProfile));
    json profile = {{"total_errors", a.events.size()},
                    {"unique_wrong_words", a.unique_words},
                    {"stubborn_count", a.stubborn.size()},
                    {"recent_errors", list_of(recent)}};
    json patterns = json::array();
    for (const auto& g : groups_of(a))
        patterns.push_back({{"key", g.key}, {"name", g.name}, {"count", g.count}, {"words", list_of(g.words)}});
    return {{"profile", std::move(profile)}, {"patterns", std::move(patterns)}};
}

const char* queue_title(const std::string& key) {
    if (key == "frequent") return "高频错题专项复习";
    if (key == "stubborn") return "顽固词专项复习";
    return "近期错题专项复习";
}

}  // namespace

json logQuizError(Store& store, std::int64_t word_id, const std::string& user_input, const std::string& correct_word) {
    if (word_id == 0) {
        if (auto id = word_id_of(store, trim_lower(correct_word))) word_id = *id;
    }
    if (word_id == 0) return {{"success", false}};
    Store::Transaction tx(store);
    log_spelling_error(store, {word_id, user_input, correct_word, "quiz"});
    add_quiz_lapse(store, word_id);
    tx.commit();
    return {{"success", true}};
}

json getWrongWords(Store& store, std::int64_t limit) { return list_of(recent_spelling_errors(store, limit)); }

json getErrorAnalysis(Store& store) { return analysis_json(analyse(store)); }

json getWrongWordsAdvice(Store& store) {
    const Analysis a = analyse(store);
    const size_t total = a.events.size(), stubborn = a.stubborn.size();

    std::string kind = "recent", title = "先复习近期错题";
    const std::vector<json>* focus = &a.events;
    if (!a.stubborn.empty()) {
        kind = "stubborn", title = "先处理顽固词", focus = &a.stubborn;
    } else if (!a.frequent.empty()) {
        kind = "frequent", title = "先处理高频错题", focus = &a.frequent;
    }
    std::vector<json> focus_words(focus->begin(), focus->begin() + std::min(focus->size(), kFocusWords));
    const size_t size = std::max<size_t>(1, std::min<size_t>(10, focus_words.empty() ? 10 : focus_words.size()));

    std::string message;
    if (total == 0)
        message = "目前没有错题，保持现在的学习节奏。";
    else if (stubborn > 0)
        message = "有" + std::to_string(stubborn) + "个顽固词，今天建议先慢速处理，别急着刷量。";
    else
        message = "高频错题比较集中，建议先复习前" + std::to_string(std::min<size_t>(5, a.frequent.size())) + "个。";

    json steps = json::array();
    if (total > 0) {
        const std::string detail = focus_words.empty()
                                       ? "/wrong-words"
                                       : "/word-detail?id=" + std::to_string(row_int(focus_words[0], "word_id"));
        steps.push_back({{"key", "detail"},
                         {"title", "先看详情"},
                         {"desc", "打开重点错词，确认释义、例句和助记。"},
                         {"href", detail}});
        steps.push_back({{"key", "review"},
                         {"title", "专项复习"},
                         {"desc", title + "，建议本轮控制在" + std::to_string(size) + "个词以内。"},
                         {"action", kind},
                         {"limit", size}});
        steps.push_back({{"key", "quiz"},
                         {"title", "再测一次"},
                         {"desc", "复习后用拼写、选择或听写验证，答错会继续进入错题本。"},
                         {"href", "/quiz"}});
    }
    json summary = {{"total_errors", total},      {"unique_wrong_words", a.unique_words},
                    {"stubborn_count", stubborn}, {"focus_kind", kind},
                    {"focus_title", title},       {"message", message}};
    return {{"summary", std::move(summary)}, {"focus_words", list_of(focus_words)}, {"steps", std::move(steps)}};
}

json createWrongWordsReviewQueue(Store& store, WrongWordsKind kind, std::int64_t limit) {
    const std::vector<Group> groups = groups_of(analyse(store));
    const Group* group = &groups[0];
    for (const auto& g : groups)
        if (to_text(kind) == g.key) group = &g;

    const size_t take = limit <= 0 ? 0 : std::min(group->words.size(), static_cast<size_t>(limit));
    std::vector<json> candidates;
    for (size_t i = 0; i < take; ++i) {
        const json& entry = group->words[i];
        candidates.push_back(row_has(entry, "word_id") ? entry["word_id"]
                             : row_has(entry, "id")    ? entry["id"]
                                                       : json());
    }
    const std::vector<std::int64_t> ids = distinct_ids(candidates);

    json queue = {{"type", std::string("wrong_words:") + group->key},
                  {"title", queue_title(group->key)},
                  {"ids", ids},
                  {"created_at", store.clock().iso_utc()}};
    if (ids.empty())
        store.kv().remove(kReviewQueueKey);
    else
        store.kv().write(kReviewQueueKey, queue.dump());
    return {
        {"success", !ids.empty()}, {"count", ids.size()}, {"queue", queue}, {"words", wordsByIds(store, queue["ids"])}};
}

json getReviewQueue(Store& store) {
    json none = {{"queue", nullptr}, {"words", json::array()}};
    auto stored = store.kv().read(kReviewQueueKey);
    if (!stored) return none;
    json queue = json::parse(*stored, nullptr, false);
    if (queue.is_discarded() || !queue.is_object() || !queue.contains("ids") || !queue["ids"].is_array() ||
        queue["ids"].empty())
        return none;
    json words = wordsByIds(store, queue["ids"]);
    // Every queued word has been deleted since: the queue is spent.
    if (words.empty()) store.kv().remove(kReviewQueueKey);
    return {{"queue", std::move(queue)}, {"words", std::move(words)}};
}

json clearReviewQueue(Store& store) {
    store.kv().remove(kReviewQueueKey);
    return {{"success", true}};
}

json wordsByIds(Store& store, const json& ids) {
    std::vector<json> values;
    if (ids.is_array())
        for (const auto& v : ids) values.push_back(v);
    const std::vector<std::int64_t> wanted = distinct_ids(values);
    if (wanted.empty()) return json::array();

    std::unordered_map<std::int64_t, size_t> position;
    for (size_t i = 0; i < wanted.size(); ++i) position.emplace(wanted[i], i);
    std::vector<json> rows = words_with_reviews(store, wanted);
    std::stable_sort(rows.begin(), rows.end(), [&](const json& x, const json& y) {
        return position.at(row_int(x, "id")) < position.at(row_int(y, "id"));
    });
    return list_of(rows);
}

}  // namespace core
