#pragma once
// The composition root: the core over the manifest's operation table, with the start-up work
// of the modules. The shell and the tests make their cores here.

#include "core/runtime/handlers.h"

#include <memory>

namespace core {

// Settings the program hands to the core (the shell reads them from its command line and
// environment; library code reads none).
struct CoreOptions {
    // A new, empty library imports the first-run word lists in the background.
    bool auto_import = true;
};

// Adds the modules' start-up work to a core made over operation_table().
void install_modules(Core& core, const CoreOptions& options);

std::unique_ptr<Core> make_core(KvStore& kv, Clock& clock, const Assets* assets, const CoreOptions& options = {});

}  // namespace core
