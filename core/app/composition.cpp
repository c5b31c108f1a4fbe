/*
 * Builds a Core over operation_table() and, when options.auto_import is set, registers a ready
 * hook that runs autoImportBuiltin on it.
 */
#include "core/app/composition.h"

#include "core/library/word_lists.h"

namespace core {

void install_modules(Core& core, const CoreOptions& options) {
    if (options.auto_import) core.add_ready_hook([](Core& c) { autoImportBuiltin(c); });
}

std::unique_ptr<Core> make_core(KvStore& kv, Clock& clock, const Assets* assets, const CoreOptions& options) {
    auto core = std::make_unique<Core>(kv, clock, assets, operation_table());
    install_modules(*core, options);
    return core;
}

}  // namespace core
