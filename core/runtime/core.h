#pragma once
// The local core: one per process, used by one thread at a time. `call` runs one operation
// of the table under the core's mutex and journals the changes once if it wrote. The table
// and the start-up work are given by the layer that composes the modules (core/app); this
// layer knows nothing of the modules above it.

#include "core/base/assets.h"
#include "core/base/clock.h"
#include "core/base/rng.h"
#include "core/runtime/op_table.h"
#include "core/store/kv_store.h"
#include "core/store/store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

namespace core {

class Core {
public:
    Core(KvStore& kv, Clock& clock, const Assets* assets, OperationTable table);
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
    // Whether an operation or unit is waiting for the core: background work that runs unit
    // after unit lets it go first (the mutex is not fair).
    bool callers_waiting() const { return waiting_.load() > 0; }

    // A service of this core (the built-in dictionaries, say): made from the core on first use
    // and kept, and destroyed, with it. T needs a constructor taking Core&.
    template <class T>
    T& service() {
        std::lock_guard lock(services_mutex_);
        auto& slot = services_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>(*this);
        return *static_cast<T*>(slot.get());
    }

    // When the whole image is rewritten in the background: once the journal holds
    // `max_entries` entries or `max_bytes` bytes, or after `idle` without a write.
    struct ImagePolicy {
        std::int64_t max_entries = 500;
        std::int64_t max_bytes = 4 << 20;
        std::chrono::milliseconds idle{3000};
    };
    void set_image_policy(const ImagePolicy& policy);

    Store& store() { return store_; }
    KvStore& kv() { return kv_; }
    Clock& clock() { return clock_; }
    Rng& rng() { return rng_; }
    const Assets* assets() const { return assets_; }
    OperationTable table() const { return table_; }
    bool ready() const { return ready_; }

private:
    // Runs `work`, then journals its changes once; also after a failure half-way, so that
    // what was written in memory before it and the stored copy never drift apart.
    template <class Work>
    auto flushing(Work&& work);
    // After a burst: wakes the image writer when the journal has grown.
    void note_write();
    void image_writer();

    // The core's mutex, counted in `waiting_` while it is awaited.
    std::unique_lock<std::recursive_mutex> take_core();

    KvStore& kv_;
    Clock& clock_;
    const Assets* assets_;
    OperationTable table_;
    Rng rng_;
    Store store_;
    std::recursive_mutex mutex_;
    std::atomic<int> waiting_{0};
    bool ready_ = false;
    std::vector<std::function<void(Core&)>> ready_hooks_;
    struct Background {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;  // set as the work ends
    };
    std::vector<Background> background_;
    std::mutex services_mutex_;
    std::map<std::type_index, std::shared_ptr<void>> services_;

    std::mutex image_mutex_;
    std::condition_variable image_wake_;
    ImagePolicy policy_;
    std::chrono::steady_clock::time_point last_write_{};
    bool stopping_ = false;
    std::thread image_thread_;  // last, so that it starts after the rest is made
};

}  // namespace core
