// Operations of the Store and the settings: databaseMeta and the three settings records. The
// Store is the lowest layer and knows nothing of the operation table, so its adapters live here.

#include "core/ops/handlers.h"
#include "core/store/settings.h"

namespace core::ops {

json databaseMeta(Core& c) { return c.store().meta(); }
json getSettings(Core& c) { return core::getSettings(c.store()); }
json getFullSettings(Core& c) { return core::getFullSettings(c.store()); }
json updateFullSettings(Core& c, const args::updateFullSettings& a) {
    return core::updateFullSettings(c.store(), a.values);
}

}  // namespace core::ops
