#pragma once
// The local core: one per process, used by one thread at a time. `call` runs one operation
// of the table under the core's mutex and persists the database once if it wrote.

#include "core/store/assets.h"
#include "core/store/clock.h"
#include "core/store/kv_store.h"
#include "core/store/op_table.h"
#include "core/store/rng.h"
#include "core/store/store.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

class Core {
public:
    Core(KvStore& kv, Clock& clock, const Assets* assets = nullptr);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Runs the operation of `key` with positional arguments; throws core::Error (or the
    // engine's error) with the message the caller shows.
    json call(const std::string& key, const json& args = json::array());

    // Opens the Store once; on success starts the ready hooks (first-run import). Throws the
    // opening error, and the next call tries again. Caller holds the mutex.
    void ensureDb();

    // Work run once after the first successful opening (e.g. the first-run import).
    void add_ready_hook(std::function<void(Core&)> hook) { ready_hooks_.push_back(std::move(hook)); }

    // Background work: `work` runs on its own thread; it must take the core per unit with
    // `with_core`, so operations interleave between units, never inside one.
    void start_background(std::function<void(Core&)> work);
    // Runs one unit of work under the mutex and persists once after it if it wrote.
    void with_core(const std::function<void(Core&)>& unit);
    // Waits until all background work has finished.
    void wait_background();

    Store& store() { return store_; }
    KvStore& kv() { return kv_; }
    Clock& clock() { return clock_; }
    Rng& rng() { return rng_; }
    const Assets* assets() const { return assets_; }
    OpRegistry& registry() { return registry_; }

    // Settings accessors that need no JSON.
    bool ready() const { return ready_; }

private:
    KvStore& kv_;
    Clock& clock_;
    const Assets* assets_;
    Rng rng_;
    Store store_;
    OpRegistry registry_;
    std::recursive_mutex mutex_;
    bool ready_ = false;
    std::vector<std::function<void(Core&)>> ready_hooks_;
    std::vector<std::thread> background_;
};

// Registers every operation the core implements (each module adds its own).
void register_all_operations(OpRegistry& registry);
// Adds the modules' ready hooks (the first-run import) to a new core.
void install_ready_hooks(Core& core);

}  // namespace core
