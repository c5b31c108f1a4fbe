#include "core/store/core.h"

#include "core/store/error.h"

namespace core {

Core::Core(KvStore& kv, Clock& clock, const Assets* assets)
    : kv_(kv), clock_(clock), assets_(assets), store_(kv, clock, assets) {
    register_all_operations(registry_);
    install_ready_hooks(*this);
}

Core::~Core() { wait_background(); }

void Core::ensureDb() {
    if (ready_) return;
    store_.open();
    ready_ = true;
    for (auto& hook : ready_hooks_) hook(*this);
}

json Core::call(const std::string& key, const json& args) {
    const char* operation = operation_of(key);
    if (!operation) throw Error("no local handler for " + key);
    std::lock_guard lock(mutex_);
    const OpRegistry::Bound* bound = registry_.find(operation);
    if (!bound) throw Error("operation not available yet: " + key);
    if (bound->uses_db) ensureDb();
    json result;
    try {
        result = bound->handler(*this, args.is_array() ? args : json::array());
    } catch (...) {
        // What was written before the failure is in memory; keep the stored image in step.
        try {
            store_.flush();
        } catch (...) {
        }
        throw;
    }
    store_.flush();
    return result;
}

void Core::with_core(const std::function<void(Core&)>& unit) {
    std::lock_guard lock(mutex_);
    try {
        unit(*this);
    } catch (...) {
        try {
            store_.flush();
        } catch (...) {
        }
        throw;
    }
    store_.flush();
}

void Core::start_background(std::function<void(Core&)> work) {
    background_.emplace_back([this, work = std::move(work)] {
        try {
            work(*this);
        } catch (...) {
            // Background work reports through its own records; a failure must not end the process.
        }
    });
}

void Core::wait_background() {
    for (auto& t : background_)
        if (t.joinable() && t.get_id() != std::this_thread::get_id()) t.join();
    background_.clear();
}

}  // namespace core
