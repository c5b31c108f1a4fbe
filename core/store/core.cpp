#include "core/store/core.h"

#include "core/store/error.h"

namespace core {

Core::Core(KvStore& kv, Clock& clock, const Assets* assets, OperationTable table)
    : kv_(kv), clock_(clock), assets_(assets), table_(table), store_(kv, clock, assets) {}

Core::~Core() { wait_background(); }

void Core::ensureDb() {
    if (ready_) return;
    store_.open();
    ready_ = true;
    // A damaged stored image leaves an empty stand-in database: no first-run import into it.
    if (store_.damage().empty())
        for (auto& hook : ready_hooks_) hook(*this);
}

template <class Work>
auto Core::flushing(Work&& work) {
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            store_.flush();
        } else {
            auto result = work();
            store_.flush();
            return result;
        }
    } catch (...) {
        try {
            store_.flush();
        } catch (...) {
            // The operation's own error is the one to report.
        }
        throw;
    }
}

json Core::call(const std::string& key, const json& args) {
    const OperationEntry* entry = find_operation(table_, key);
    if (!entry) throw Error("no local handler for " + key);
    if (!entry->handler) throw Error("operation not available yet: " + key);
    std::lock_guard lock(mutex_);
    if (entry->uses_db) ensureDb();
    static const json no_args = json::array();
    return flushing([&] { return entry->handler(*this, args.is_array() ? args : no_args); });
}

void Core::with_core(const std::function<void(Core&)>& unit) {
    std::lock_guard lock(mutex_);
    flushing([&] { unit(*this); });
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
