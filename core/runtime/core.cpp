#include "core/runtime/core.h"

#include "core/base/error.h"

namespace core {

Core::Core(KvStore& kv, Clock& clock, const Assets* assets, OperationTable table)
    : kv_(kv), clock_(clock), assets_(assets), table_(table), store_(kv, clock, assets), image_thread_([this] {
          image_writer();
      }) {}

Core::~Core() {
    wait_background();
    {
        std::lock_guard lock(image_mutex_);
        stopping_ = true;
    }
    image_wake_.notify_all();
    image_thread_.join();
    // At exit the stored image is the whole library again, with an empty journal.
    std::lock_guard lock(mutex_);
    try {
        if (store_.is_open() && store_.journal_entries() > 0) store_.persist();
    } catch (...) {
        // The journal still holds every change; the next opening replays it.
    }
}

void Core::set_image_policy(const ImagePolicy& policy) {
    {
        std::lock_guard lock(image_mutex_);
        policy_ = policy;
    }
    image_wake_.notify_all();
}

void Core::note_write() {
    bool due;
    {
        std::lock_guard lock(image_mutex_);
        last_write_ = std::chrono::steady_clock::now();
        due = store_.journal_entries() >= policy_.max_entries || store_.journal_bytes() >= policy_.max_bytes;
    }
    if (due) image_wake_.notify_all();
}

void Core::image_writer() {
    std::unique_lock lock(image_mutex_);
    while (!stopping_) {
        const bool grown =
            store_.journal_entries() >= policy_.max_entries || store_.journal_bytes() >= policy_.max_bytes;
        const auto idle_at = last_write_ + policy_.idle;
        if (!grown && (store_.journal_entries() == 0 || std::chrono::steady_clock::now() < idle_at)) {
            if (store_.journal_entries() == 0)
                image_wake_.wait_for(lock, policy_.idle);
            else
                image_wake_.wait_until(lock, idle_at);
            continue;
        }
        lock.unlock();
        try {
            std::optional<Store::Snapshot> snapshot;
            {
                std::lock_guard core_lock(mutex_);
                snapshot = store_.take_snapshot();
            }
            // Encoding and writing happen outside the core's lock: operations go on meanwhile.
            if (snapshot) store_.write_snapshot(*snapshot);
        } catch (...) {
            // The journal keeps every change; the next round tries again.
        }
        lock.lock();
        if (!stopping_) image_wake_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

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
            note_write();
        } else {
            auto result = work();
            store_.flush();
            note_write();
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
    std::unique_lock lock = take_core();
    if (entry->uses_db) ensureDb();
    static const json no_args = json::array();
    return flushing([&] { return entry->handler(*this, args.is_array() ? args : no_args); });
}

std::unique_lock<std::recursive_mutex> Core::take_core() {
    ++waiting_;
    std::unique_lock lock(mutex_);
    --waiting_;
    return lock;
}

void Core::with_core(const std::function<void(Core&)>& unit) {
    std::unique_lock lock = take_core();
    flushing([&] { unit(*this); });
}

void Core::start_background(std::function<void(Core&)> work) {
    // Work that has finished is joined here, so that a long session does not keep a thread for
    // every import it made.
    std::erase_if(background_, [](Background& b) {
        if (!b.done->load()) return false;
        b.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, done, work = std::move(work)] {
        try {
            work(*this);
        } catch (...) {
            // Background work reports through its own records; a failure must not end the process.
        }
        done->store(true);
    });
    background_.push_back({std::move(thread), std::move(done)});
}

void Core::wait_background() {
    for (auto& b : background_)
        if (b.thread.joinable() && b.thread.get_id() != std::this_thread::get_id()) b.thread.join();
    background_.clear();
}

}  // namespace core
