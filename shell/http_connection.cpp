#include "shell/http_connection.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace shell {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// ---- workers ------------------------------------------------------------------------------

WorkerPool::WorkerPool(size_t max_threads, size_t idle_threads, milliseconds linger)
    : max_threads_(std::max<size_t>(max_threads, 1)), idle_threads_(idle_threads), linger_(linger) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> fn) {
    Threads ended;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(fn));
        // Each waiting or starting worker takes one job; start another for the rest.
        if (jobs_.size() > idle_ + starting_ && threads_.size() < max_threads_) {
            threads_.emplace_back();
            const auto self = std::prev(threads_.end());
            try {
                *self = std::thread([this, self] { work(self); });
                ++starting_;
            } catch (const std::system_error&) {
                // No thread to be had now: the job waits for a worker that is already there.
                threads_.erase(self);
            }
        }
        ended.swap(retired_);
    }
    wake_.notify_one();
    for (auto& t : ended) t.join();
}

void WorkerPool::work(Threads::iterator self) {
    std::unique_lock lock(mutex_);
    --starting_;
    for (;;) {
        ++idle_;
        const bool woken = wake_.wait_for(lock, linger_, [this] { return !jobs_.empty() || stopping_; });
        --idle_;
        if (jobs_.empty()) {
            if (stopping_) return;  // joined by shutdown()
            if (!woken && idle_ >= idle_threads_) {
                // Enough others wait: end, and leave the joining to the next enqueue or shutdown.
                retired_.splice(retired_.end(), threads_, self);
                return;
            }
            continue;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // the connection's state goes before the lock is taken again
        lock.lock();
    }
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (;;) {
        Threads all;
        {
            std::lock_guard lock(mutex_);
            all.splice(all.end(), threads_);
            all.splice(all.end(), retired_);
        }
        if (all.empty()) return;
        for (auto& t : all) t.join();
    }
}

size_t WorkerPool::threads() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

// ---- one connection -----------------------------------------------------------------------

namespace {

// Bytes of an answer's start (status line and headers) held back so that the body leaves in the
// same write; a larger first write is sent at once.
constexpr size_t kHoldBack = 64 * 1024;

// The request line and headers together: an honest request from the page sends well under 2 KB.
// Past this the parser would keep every header line in memory however many there are.
constexpr size_t kMaxHead = 64 * 1024;

milliseconds to_ms(time_t sec, time_t usec) {
    return std::chrono::seconds(sec) + std::chrono::duration_cast<milliseconds>(std::chrono::microseconds(usec));
}

void describe(const sockaddr_storage& addr, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
        port = ntohs(a.sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
        inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
        port = ntohs(a.sin6_port);
    }
    ip = text;
}

// A connection's requests and answers. Reads are buffered (the request parser asks for one byte
// at a time) and each read waits at most the per-read timeout and never past the request's
// arrival deadline; a halt of the server ends every wait.
class Connection final : public httplib::Stream {
public:
    Connection(int sock, int stop_fd, milliseconds read_timeout, milliseconds write_timeout)
        : sock_(sock), stop_fd_(stop_fd), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

    // Whether a request has begun to arrive within `idle`.
    bool await_request(milliseconds idle) {
        return in_pos_ < in_len_ || wait(POLLIN, Clock::now() + idle) == Wait::ready;
    }
    void start_request(milliseconds bound) {
        deadline_ = Clock::now() + bound;
        refusal_ = {};
        head_bytes_ = 0;
        head_state_ = Head::in_line;
    }
    // The status line of the answer to a request refused while it arrived, empty if none was.
    std::string_view refusal() const { return refusal_; }

    // Sends what is held back.
    bool flush() {
        if (out_.empty()) return true;
        iovec v{out_.data(), out_.size()};
        const bool sent = send_all(&v, 1);
        out_.clear();
        return sent;
    }

    // Answers a refused request, if the peer takes the answer at once; the connection then ends.
    void answer_refusal() {
        out_.clear();
        const std::string answer = std::string(refusal_) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        [[maybe_unused]] const ssize_t n = ::send(sock_, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    bool is_readable() const override {
        if (in_pos_ < in_len_) return true;
        return Clock::now() < deadline_ && wait(POLLIN, read_until()) == Wait::ready;
    }

    bool is_writable() const override {
        return !failed_ && refusal_.empty() && wait(POLLOUT, Clock::now() + write_timeout_) == Wait::ready;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (!refusal_.empty()) return -1;
        const ssize_t n = read_some(ptr, size);
        if (n > 0 && head_state_ != Head::done && !count_head(ptr, static_cast<size_t>(n))) {
            refusal_ = "HTTP/1.1 431 Request Header Fields Too Large";
            return -1;
        }
        return n;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (failed_ || !refusal_.empty()) return -1;
        if (out_.empty() && size <= kHoldBack) {
            out_.assign(ptr, size);
            return static_cast<ssize_t>(size);
        }
        iovec v[2] = {{out_.data(), out_.size()}, {const_cast<char*>(ptr), size}};
        const bool sent = out_.empty() ? send_all(v + 1, 1) : send_all(v, 2);
        out_.clear();
        if (!sent) return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) describe(addr, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) describe(addr, ip, port);
    }
    socket_t socket() const override { return sock_; }

private:
    enum class Wait { ready, timeout, stopped };
    // Where the request's head stands: within a line, at the start of one, after a line's
    // "\r", or past the blank line that ends it.
    enum class Head { in_line, line_start, blank_cr, done };

    ssize_t read_some(char* ptr, size_t size) {
        if (in_pos_ < in_len_) return take(ptr, size);
        // An interim answer (100 Continue) goes out before waiting on the peer.
        if (!flush()) return -1;
        if (Clock::now() >= deadline_) {
            refusal_ = kTimedOut;
            return -1;
        }
        switch (wait(POLLIN, read_until())) {
            case Wait::ready:
                break;
            case Wait::timeout:
                // Silent too long, or past the bound: the request did not arrive.
                refusal_ = kTimedOut;
                return -1;
            case Wait::stopped:
                return -1;
        }
        if (size >= in_.size()) return receive(ptr, size);
        const ssize_t n = receive(in_.data(), in_.size());
        if (n <= 0) return n;
        in_pos_ = 0;
        in_len_ = static_cast<size_t>(n);
        return take(ptr, size);
    }

    // Counts the bytes of the request's head as the parser takes them; false once too many.
    bool count_head(const char* p, size_t n) {
        for (size_t k = 0; k < n && head_state_ != Head::done; ++k, ++head_bytes_) {
            const char ch = p[k];
            if (ch == '\n')
                head_state_ = head_state_ == Head::blank_cr ? Head::done : Head::line_start;
            else
                head_state_ = ch == '\r' && head_state_ == Head::line_start ? Head::blank_cr : Head::in_line;
        }
        return head_bytes_ <= kMaxHead;
    }

    Clock::time_point read_until() const { return std::min(Clock::now() + read_timeout_, deadline_); }

    // Waits for `events` on the socket until `until`, or until the server halts.
    Wait wait(short events, Clock::time_point until) const {
        for (;;) {
            const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
            pollfd fds[2] = {{sock_, events, 0}, {stop_fd_, POLLIN, 0}};
            const int n = ::poll(fds, 2, static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (n < 0) {
                if (errno == EINTR) continue;
                return Wait::stopped;
            }
            if (fds[1].revents != 0) return Wait::stopped;
            if (fds[0].revents != 0) return Wait::ready;  // an error or hang-up shows in recv/send
            if (Clock::now() >= until) return Wait::timeout;
        }
    }

    ssize_t take(char* ptr, size_t size) {
        const size_t n = std::min(size, in_len_ - in_pos_);
        std::memcpy(ptr, in_.data() + in_pos_, n);
        in_pos_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t receive(char* ptr, size_t size) {
        for (;;) {
            const ssize_t n = ::recv(sock_, ptr, size, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (wait(POLLIN, read_until()) != Wait::ready) return -1;
                continue;
            }
            return n;
        }
    }

    // Sends every byte of `v`, waiting at most the write timeout for each bit of progress.
    bool send_all(iovec* v, size_t count) {
        while (count > 0) {
            if (v->iov_len == 0) {
                ++v;
                --count;
                continue;
            }
            msghdr msg{};
            msg.msg_iov = v;
            msg.msg_iovlen = count;
            const ssize_t n = ::sendmsg(sock_, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR) continue;
                if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                    wait(POLLOUT, Clock::now() + write_timeout_) == Wait::ready)
                    continue;
                failed_ = true;
                return false;
            }
            auto sent = static_cast<size_t>(n);
            while (count > 0 && sent >= v->iov_len) {
                sent -= v->iov_len;
                ++v;
                --count;
            }
            if (count > 0) {
                v->iov_base = static_cast<char*>(v->iov_base) + sent;
                v->iov_len -= sent;
            }
        }
        return true;
    }

    const int sock_;
    const int stop_fd_;
    const milliseconds read_timeout_;
    const milliseconds write_timeout_;
    static constexpr std::string_view kTimedOut = "HTTP/1.1 408 Request Timeout";

    Clock::time_point deadline_ = Clock::time_point::max();
    std::string_view refusal_;
    size_t head_bytes_ = 0;
    Head head_state_ = Head::in_line;
    bool failed_ = false;
    std::array<char, 4096> in_{};
    size_t in_pos_ = 0;
    size_t in_len_ = 0;
    std::string out_;
};

}  // namespace

// ---- the server ---------------------------------------------------------------------------

BoundedServer::BoundedServer(milliseconds arrival_bound)
    : arrival_bound_(arrival_bound), stop_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (stop_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

BoundedServer::~BoundedServer() {
    halt();
    ::close(stop_fd_);
}

void BoundedServer::widen_backlog() {
    // The library listens with a backlog of 5; a page opening its connections at once, next to
    // a few idle or slow ones, would see its connection attempts dropped and retried a second later.
    if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

void BoundedServer::halt() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_fd_, &one, sizeof one);
    stop();
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
    // Answers leave as soon as they are written, whatever the listening socket passed on.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    Connection conn(sock, stop_fd_, to_ms(read_timeout_sec_, read_timeout_usec_),
                    to_ms(write_timeout_sec_, write_timeout_usec_));
    bool ok = false;
    for (size_t left = std::max<size_t>(keep_alive_max_count_, 1); left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        if (!conn.await_request(std::chrono::seconds(keep_alive_timeout_sec_))) break;
        conn.start_request(arrival_bound_);
        bool closed = false;
        ok = process_request(conn, left == 1, closed, nullptr);
        if (!conn.refusal().empty()) {
            conn.answer_refusal();
            ok = false;
            break;
        }
        if (!conn.flush()) ok = false;
        if (!ok || closed) break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace shell
