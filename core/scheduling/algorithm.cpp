#include "core/scheduling/algorithm.h"

#include "core/store/row.h"
#include "core/store/settings.h"

namespace core {

namespace {

std::string normalised(const std::string& a) { return a == "fsrs" ? "fsrs" : "mms"; }

void assign(Store& store, std::int64_t word_id, const std::string& algorithm) {
    store.run("INSERT OR IGNORE INTO reviews (word_id, algorithm) VALUES (?, ?)", {word_id, algorithm});
    store.run("UPDATE reviews SET algorithm = ? WHERE word_id = ?", {algorithm, word_id});
}

}  // namespace

std::string getDefaultAlgorithm(Store& store) {
    std::string value = getSetting(store, "default_algorithm", getSetting(store, "algorithm", "fsrs"));
    return value == "mms" ? "mms" : "fsrs";
}

json getAlgorithm(Store& store) { return {{"algorithm", getDefaultAlgorithm(store)}}; }

json setAlgorithm(Store& store, const std::string& algorithm) {
    std::string t = normalised(algorithm);
    setSetting(store, "algorithm", t);
    setSetting(store, "default_algorithm", t);
    return {{"algorithm", t}};
}

json getWordAlgorithm(Store& store, std::int64_t word_id) {
    auto rows = store.query("SELECT algorithm FROM reviews WHERE word_id = ?", {word_id});
    std::string a = rows.empty() ? "" : row_text(rows[0], "algorithm", "");
    return {{"word_id", word_id}, {"algorithm", a.empty() ? getDefaultAlgorithm(store) : a}};
}

json setWordAlgorithm(Store& store, std::int64_t word_id, const std::string& algorithm) {
    std::string t = normalised(algorithm);
    assign(store, word_id, t);
    return {{"word_id", word_id}, {"algorithm", t}, {"success", true}};
}

json setWordAlgorithmBatch(Store& store, const json& word_ids, const std::string& algorithm) {
    std::string t = normalised(algorithm);
    std::int64_t count = 0;
    if (word_ids.is_array()) {
        Store::Transaction tx(store);
        for (const auto& id : word_ids) {
            assign(store, id.is_number() ? id.get<std::int64_t>() : 0, t);
            ++count;
        }
        tx.commit();
    }
    return {{"count", count}, {"algorithm", t}};
}

json abTestAssign(Store& store, std::int64_t block_size) {
    auto rows = store.query(
        "SELECT w.id FROM words w LEFT JOIN reviews r ON r.word_id = w.id WHERE COALESCE(r.total_reviews, 0) = 0 "
        "ORDER BY w.id");
    const std::int64_t block = std::max<std::int64_t>(1, block_size);
    std::int64_t mms = 0, fsrs = 0, p = 0;
    Store::Transaction tx(store);
    for (const auto& row : rows) {
        bool even = (p++ / block) % 2 == 0;
        assign(store, row_int(row, "id"), even ? "mms" : "fsrs");
        (even ? mms : fsrs)++;
    }
    tx.commit();
    return {{"mms", mms}, {"fsrs", fsrs}};
}

json compareAlgorithms(Store& store) {
    auto rows = store.query(
        "SELECT COALESCE(NULLIF(algorithm, ''), 'mms') as algorithm, COUNT(*) as total, AVG(total_reviews) as "
        "avg_reviews, AVG(interval_days) as avg_interval_days, AVG(CASE WHEN algorithm = 'fsrs' THEN factor END) as "
        "avg_stability, AVG(CASE WHEN algorithm = 'fsrs' THEN difficulty END) as avg_difficulty FROM reviews GROUP BY "
        "COALESCE(NULLIF(algorithm, ''), 'mms') ORDER BY algorithm");
    json out = json::object();
    for (const auto& row : rows) {
        json e = json::object();
        e["total"] = row_int(row, "total");
        e["avg_reviews"] = round_to(row_num(row, "avg_reviews"), 1);
        e["avg_interval_days"] = round_to(row_num(row, "avg_interval_days"), 1);
        e["avg_stability"] = round_to(row_num(row, "avg_stability"), 2);
        e["avg_difficulty"] = round_to(row_num(row, "avg_difficulty"), 2);
        out[row_text(row, "algorithm")] = e;
    }
    if (!out.contains("mms")) out["mms"] = {{"total", 0}, {"avg_reviews", 0}, {"avg_interval_days", 0}};
    if (!out.contains("fsrs"))
        out["fsrs"] = {
            {"total", 0}, {"avg_reviews", 0}, {"avg_interval_days", 0}, {"avg_stability", 0}, {"avg_difficulty", 0}};
    return out;
}

}  // namespace core
