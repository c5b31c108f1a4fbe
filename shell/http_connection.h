#pragma once
// How the browser-mode server holds its connections: a request must arrive whole within a bound
// measured from its first byte, so a client that trickles its headers or body cannot hold a
// worker for long; each answer leaves in one write; workers start as connections come.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace shell {

// Workers started on demand, one per waiting connection, up to `max_threads`; after a burst at
// most `idle_threads` stay waiting, the others end after `linger` without work. shutdown() runs
// what is queued and joins every worker.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(size_t max_threads, size_t idle_threads = 4,
                        std::chrono::milliseconds linger = std::chrono::seconds(10));
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Workers alive now, waiting or working.
    size_t threads() const;

private:
    using Threads = std::list<std::thread>;
    void work(Threads::iterator self);

    const size_t max_threads_;
    const size_t idle_threads_;
    const std::chrono::milliseconds linger_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    Threads threads_;
    Threads retired_;  // ended on their own, still to be joined
    size_t idle_ = 0;
    size_t starting_ = 0;
    bool stopping_ = false;
};

// The server with its own connection loop: a request whose line, headers and body have not all
// arrived `arrival_bound` after its first byte, or that falls silent for the read timeout, is
// answered 408 and its connection closed; one whose line and headers pass 64 KB, 431.
class BoundedServer : public httplib::Server {
public:
    explicit BoundedServer(std::chrono::milliseconds arrival_bound);
    BoundedServer(const BoundedServer&) = delete;
    BoundedServer& operator=(const BoundedServer&) = delete;
    ~BoundedServer() override;

    // After a bind: lets many connection attempts wait to be accepted.
    void widen_backlog();

    // Wakes every connection waiting on its peer, then stops accepting; listen_after_bind()
    // returns once the open connections are closed.
    void halt();

private:
    bool process_and_close_socket(socket_t sock) override;

    const std::chrono::milliseconds arrival_bound_;
    int stop_fd_ = -1;  // readable once halted
};

}  // namespace shell
