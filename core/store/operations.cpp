// The one place that lists the modules' operation registrations.

#include "core/store/core.h"

namespace core {

void register_store_operations(OpRegistry& r);
void register_scheduling_operations(OpRegistry& r);
void register_library_operations(OpRegistry& r);
void register_wrong_words_operations(OpRegistry& r);
void register_progress_operations(OpRegistry& r);
void install_library_hooks(Core& core);

// Each module adds its own handlers. Since OpRegistry::add throws on a repeated name, two modules
// claiming one operation fail start-up whatever the order here.
void register_all_operations(OpRegistry& registry) {
    register_store_operations(registry);
    register_scheduling_operations(registry);
    register_library_operations(registry);
    register_wrong_words_operations(registry);
    register_progress_operations(registry);
}

void install_ready_hooks(Core& core) { install_library_hooks(core); }

}  // namespace core
