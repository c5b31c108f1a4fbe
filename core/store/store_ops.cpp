// Operations of the Store and the settings: databaseMeta and the three settings records.

#include "core/store/args.h"
#include "core/store/core.h"
#include "core/store/settings.h"

namespace core {

void register_store_operations(OpRegistry& r) {
    r.add("databaseMeta", [](Core& c, const json&) { return c.store().meta(); });
    r.add("getSettings", [](Core& c, const json&) { return getSettings(c.store()); });
    r.add("getFullSettings", [](Core& c, const json&) { return getFullSettings(c.store()); });
    r.add("updateFullSettings",
          [](Core& c, const json& args) { return updateFullSettings(c.store(), arg_json(args, 0, json::object())); });
}

}  // namespace core
