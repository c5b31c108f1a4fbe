#pragma once
// Filling `{name}` slots of the practice texts (passage templates, dialogues) from word pools:
// each name is drawn once per text set and reused, values may hold slots themselves, and a slot
// with no value (or one that leads back to itself) stays as written.

#include "core/base/rng.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace core {

using SlotPools = std::map<std::string, std::vector<std::string>>;

// A JSON object of name -> list of texts as pools (other members are skipped).
SlotPools slot_pools(const nlohmann::json& object);

class SlotFiller {
public:
    // `own` takes precedence over `shared` for a name in both.
    SlotFiller(Rng& rng, const SlotPools& own, const SlotPools& shared);
    std::string fill(const std::string& text);

private:
    std::string fill(const std::string& text, std::vector<std::string>& open);
    const std::string* value(const std::string& name);

    Rng& rng_;
    const SlotPools& own_;
    const SlotPools& shared_;
    std::map<std::string, std::string> drawn_;
};

// The slot names written in `text`, in order (with repeats).
std::vector<std::string> slot_names(const std::string& text);

// The core's own practice tables, parsed once.
const nlohmann::json& reading_templates_table();
const nlohmann::json& fixed_dialogues_table();
const nlohmann::json& chat_keywords_table();

}  // namespace core
