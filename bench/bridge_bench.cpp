// The program as the page uses it, through the browser-mode bridge on a kept-alive connection,
// against the native floor: a program linked with SQLite only that runs the same SQL on an
// in-memory database. Read each figure as a ratio to its Native_ baseline of the same run.
//
//   review:    BM_ReviewThroughBridge/N (durable)    vs BM_Native_Review/N (nothing saved)
//                                                    and BM_Native_ReviewDurable (one small append)
//   import:    BM_FirstRunImport (persisted)         vs BM_Native_FirstRunImport (persisted)
//   listing:   BM_GetWordsThroughBridge (JSON text)  vs BM_Native_GetWords (JSON text)
//   keep-alive: BM_TrivialKeptAlive                  vs BM_TrivialFreshConnection
//   slow clients: BM_TrivialBesideTrickling/100      vs BM_TrivialBesideTrickling/0 (median_ms)
//   memory:    BM_ResidentAfterLargeAnswers (resident MB before and after, and the peak)

#include "core/app/composition.h"
#include "core/base/base64.h"
#include "core/store/kv_store.h"
#include "core/store/validation.h"
#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/http_server.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Passed to the server in ServeOptions and sent by headers() on every request, so both sides use
// this one string.
const char* const kToken = "bench";
// Parsed in this order by BM_Native_FirstRunImport. Headwords are deduplicated there
// case-insensitively, so a word in an earlier list keeps that list's row and later copies are
// dropped.
const char* const kLists[] = {"/word_lists/cet4.json", "/word_lists/cet6.json", "/word_lists/gre.json"};

// A fresh directory under the system temp directory, deleted with its contents on destruction. The
// name joins the process id with a per-process counter, e.g. "…-1234-0" then "…-1234-1", so two
// TempDirs alive at once in one process get different folders.
struct TempDir {
    TempDir() {
        static int n = 0;
        path = std::filesystem::temp_directory_path() /
               ("lexiwell-bridge-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// `lexiwell serve` in-process: the core over kv.sqlite3 in a fresh folder, the bridge and the
// HTTP server on a free port.
struct Served {
    // Builds each part over the one before it: kv, the core over kv, the bridge over both, the
    // server over the bridge. bind() reports the port actually taken. listen() runs on its own
    // thread. The probe then polls /api/version up to 400 times, 5 ms apart (about 2 s). Giving up
    // does not throw, so a server that never came up only shows later, when invoke throws.
    explicit Served(bool auto_import) {
        kv = std::make_unique<core::SqliteKvStore>(dir.path / "kv.sqlite3");
        core = core::make_core(*kv, core::process_clock(), &shell::embedded_assets(), core::CoreOptions{auto_import});
        bridge = std::make_unique<shell::Bridge>(*core, *kv, &shell::embedded_assets());
        server = std::make_unique<shell::HttpServer>(*bridge, shell::ServeOptions{0, kToken});
        port = server->bind();
        thread = std::thread([this] { server->listen(); });
        httplib::Client probe("127.0.0.1", port);
        for (int i = 0; i < 400 && !probe.Get("/api/version", headers()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // stop() must come before join() so that listen() returns. The join must happen before the
    // std::thread member is destroyed, because destroying a joinable thread calls std::terminate.
    // The resets then tear down in the opposite order to construction, so nothing outlives what it
    // was built over.
    ~Served() {
        server->stop();
        thread.join();
        server.reset();
        bridge.reset();
        core.reset();
        kv.reset();
    }
    static httplib::Headers headers() { return {{"X-Lexiwell-Token", kToken}}; }
    // Posts one bridge request with the token header and returns the raw body text without parsing
    // it, so timings include the server's serialization but no client-side parsing. A missing
    // response or any status other than 200 throws, which stops the benchmark rather than timing
    // error replies.
    std::string invoke(httplib::Client& c, const core::json& request) {
        auto res = c.Post("/api/invoke", headers(), request.dump(), "application/json");
        if (!res || res->status != 200) throw std::runtime_error("the bridge did not answer");
        return res->body;
    }

    // Declared first, so the folder exists before kv opens its file inside it and is removed only
    // after every other member is gone.
    TempDir dir;
    std::unique_ptr<core::SqliteKvStore> kv;
    std::unique_ptr<core::Core> core;
    std::unique_ptr<shell::Bridge> bridge;
    std::unique_ptr<shell::HttpServer> server;
    std::thread thread;
    int port = 0;
};

// Adds `words` rows to words, each with an fsrs reviews row keyed by last_insert_id(), all in one
// transaction, then persists once. The review loops address these rows as n % words + 1, i.e. ids
// 1..words.
void add_words(core::Store& store, int words) {
    core::Store::Transaction tx(store);
    for (int i = 0; i < words; ++i) {
        store.run("INSERT INTO words (english, chinese, level, frequency_rank) VALUES (?, ?, 'cet4', ?)",
                  {"word" + std::to_string(i), std::string("n. 词语；单词的意思"), static_cast<std::int64_t>(i)});
        store.run("INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')", {store.last_insert_id()});
    }
    tx.commit();
    // Runs after the commit, so the saved state holds every inserted row, and runs once for the
    // whole batch rather than per row.
    store.persist();
}

// Cycled by n % 3, so consecutive reviews rotate through the three answer categories.
const char* const kAnswers[] = {"familiar", "vague", "unknown"};

// Sets up the library untimed (no auto-import; ensureDb creates the tables before add_words fills
// them), then times one advancedReview round trip per iteration. Worked example with words = 5000:
// n = 1 reviews word 2 as "vague"; n = 5000 reviews word 1 as "unknown". Because 5000 is not a
// multiple of 3, a word gets a different answer on its next pass.
void BM_ReviewThroughBridge(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    Served s(false);
    s.core->ensureDb();
    add_words(s.core->store(), words);
    httplib::Client c("127.0.0.1", s.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as a browser does
    // Incremented before use, so the first review targets word 2 and word 1 is first reached at n
    // = words.
    std::int64_t n = 0;
    for (auto _ : state) {
        ++n;
        benchmark::DoNotOptimize(s.invoke(c, {{"key", "advancedReview"}, {"args", {n % words + 1, kAnswers[n % 3]}}}));
    }
}

// A review's SQL on an in-memory database, nothing saved: the state row, the log, the day.
void BM_Native_Review(benchmark::State& state) {
    // Fills the in-memory database with the same rows as add_words, using two prepared statements.
    // Each exec() is followed by reset() so the statement can be bound and run again.
    const int words = static_cast<int>(state.range(0));
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char* sql : core::schema_statements()) db.exec(sql);
    {
        SQLite::Transaction tx(db);
        SQLite::Statement w(db, "INSERT INTO words (english, chinese, level, frequency_rank) VALUES (?, ?, 'cet4', ?)");
        SQLite::Statement r(db, "INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')");
        for (int i = 0; i < words; ++i) {
            w.bind(1, "word" + std::to_string(i));
            w.bind(2, "n. 词语；单词的意思");
            w.bind(3, i);
            w.exec();
            w.reset();
            r.bind(1, static_cast<std::int64_t>(db.getLastInsertRowid()));
            r.exec();
            r.reset();
        }
        tx.commit();
    }
    // The loop in the timed section steps through every joined row, and DoNotOptimize keeps each
    // column read.
    SQLite::Statement read(db, "SELECT * FROM words w LEFT JOIN reviews r ON r.word_id = w.id WHERE w.id = ?");
    // Binds fixed values (factor 2.5, difficulty 5.0, interval 3), so this measures only the cost
    // of the write, not any scheduling arithmetic. Parameter 4 is the word id.
    SQLite::Statement update(db,
                             "UPDATE reviews SET factor = ?, difficulty = ?, interval_days = ?, next_review = "
                             "date('now', '+3 days'), last_reviewed = date('now'), total_reviews = total_reviews + 1, "
                             "repetitions = repetitions + 1, phase = 'review' WHERE word_id = ?");
    SQLite::Statement log(db, "INSERT INTO review_log (word_id, quality) VALUES (?, ?)");
    // An upsert keyed on the day: the first iteration inserts today's row, and every later one
    // increments its counters.
    SQLite::Statement day(
        db,
        "INSERT INTO daily_stats (date, reviewed, new_words, correct, incorrect) VALUES (date('now'), "
        "1, 0, 1, 0) ON CONFLICT(date) DO UPDATE SET reviewed = reviewed + 1, correct = correct + 1");
    std::int64_t n = 0;
    for (auto _ : state) {
        ++n;
        // Uses the same n % words + 1 sequence as BM_ReviewThroughBridge, so both benchmarks visit
        // the same words in the same order.
        const std::int64_t id = n % words + 1;
        // All four steps commit together as a single transaction, as one review would.
        SQLite::Transaction tx(db);
        read.bind(1, id);
        while (read.executeStep()) benchmark::DoNotOptimize(read.getColumn(0).getInt64());
        read.reset();
        update.bind(1, 2.5);
        update.bind(2, 5.0);
        update.bind(3, 3);
        update.bind(4, id);
        update.exec();
        update.reset();
        log.bind(1, id);
        log.bind(2, 4);
        log.exec();
        log.reset();
        day.exec();
        day.reset();
        tx.commit();
    }
}

// The same review with the smallest durable write a native program could make for it: its
// changed rows (about 200 bytes) appended to a WAL, synchronous=FULL SQLite file.
void BM_Native_ReviewDurable(benchmark::State& state) {
    // Uses two databases. The in-memory one takes the review rows; the WAL file with
    // synchronous=FULL takes one append per review. That append runs in its own autocommit
    // transaction, which is where the sync cost falls. This review has no read and no daily row,
    // unlike BM_Native_Review.
    TempDir dir;
    SQLite::Database file(dir.path / "kv.sqlite3", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    file.exec("PRAGMA journal_mode=WAL");
    file.exec("PRAGMA synchronous=FULL");
    file.exec("CREATE TABLE journal(seq INTEGER PRIMARY KEY AUTOINCREMENT, changes BLOB NOT NULL)");
    SQLite::Statement append(file, "INSERT INTO journal(changes) VALUES (?)");
    // Only the length matters here; every byte is 'c'.
    const std::string changes(200, 'c');
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char* sql : core::schema_statements()) db.exec(sql);
    db.exec("INSERT INTO words (english) VALUES ('word')");
    db.exec("INSERT INTO reviews (word_id, algorithm) VALUES (1, 'fsrs')");
    SQLite::Statement update(db, "UPDATE reviews SET total_reviews = total_reviews + 1 WHERE word_id = 1");
    SQLite::Statement log(db, "INSERT INTO review_log (word_id, quality) VALUES (1, 4)");
    for (auto _ : state) {
        {
            SQLite::Transaction tx(db);
            update.exec();
            update.reset();
            log.exec();
            log.reset();
            tx.commit();
        }
        append.bind(1, changes.data(), static_cast<int>(changes.size()));
        append.exec();
        append.reset();
    }
}

// Only make_core, getSettings and wait_background are timed. Creating the folder and store happens
// before ResumeTiming. The word count and the scope's exit (destroying c, kv and the folder)
// happen after PauseTiming. The words counter keeps the last iteration's count.
void BM_FirstRunImport(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            TempDir dir;
            core::SqliteKvStore kv(dir.path / "kv.sqlite3");
            state.ResumeTiming();
            auto c = core::make_core(kv, core::process_clock(), &shell::embedded_assets(), core::CoreOptions{true});
            c->call("getSettings");  // opens the Store and starts the import
            c->wait_background();    // every list imported, its changes durable
            state.PauseTiming();
            state.counters["words"] = static_cast<double>(c->store().query("SELECT id FROM words").size());
        }
        state.ResumeTiming();
    }
}

// The lambda takes unsigned char, so bytes above 0x7F are not passed to tolower as negative
// values, which would be undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

// The same rows parsed from the same embedded lists, inserted once per headword with their
// review rows, and the image written durably under "vocab_db" in a kv.sqlite3.
void BM_Native_FirstRunImport(benchmark::State& state) {
    // Mirrors the first-run import by hand. `seen` holds lowercased headwords, so "Apple" followed
    // later by "apple" inserts only the first. Missing fields bind "" and a missing frequency_rank
    // binds 999999. The finished database is then serialized, base64-encoded and written under
    // "vocab_db", and that write is inside the timed span.
    for (auto _ : state) {
        state.PauseTiming();
        {
            TempDir dir;
            core::SqliteKvStore kv(dir.path / "kv.sqlite3");
            state.ResumeTiming();
            SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            for (const char* sql : core::schema_statements()) db.exec(sql);
            std::set<std::string> seen;
            SQLite::Transaction tx(db);
            SQLite::Statement w(db,
                                "INSERT INTO words (english, chinese, phonetic, part_of_speech, level, tags, "
                                "frequency_rank) VALUES (?, ?, ?, ?, ?, ?, ?)");
            SQLite::Statement r(db, "INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')");
            for (const char* list : kLists) {
                const auto rows = nlohmann::json::parse(*shell::embedded_assets().read(list));
                for (const auto& row : rows) {
                    const std::string english = row.value("english", "");
                    if (!seen.insert(lower(english)).second) continue;
                    w.bind(1, english);
                    w.bind(2, row.value("chinese", ""));
                    w.bind(3, row.value("phonetic", ""));
                    w.bind(4, row.value("part_of_speech", ""));
                    w.bind(5, row.value("level", ""));
                    w.bind(6, row.value("tags", ""));
                    w.bind(7, row.value("frequency_rank", 999999));
                    w.exec();
                    w.reset();
                    r.bind(1, static_cast<std::int64_t>(db.getLastInsertRowid()));
                    r.exec();
                    r.reset();
                }
            }
            tx.commit();
            sqlite3_int64 size = 0;
            // With flags 0, SQLite returns its own copy of the database in a buffer from its
            // allocator, so the buffer is released with sqlite3_free after the write.
            unsigned char* bytes = sqlite3_serialize(db.getHandle(), "main", &size, 0);
            kv.write("vocab_db",
                     core::base64_encode({reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)}));
            sqlite3_free(bytes);
            // Pausing before the scope closes keeps the destruction of the statements, the
            // database, kv and the folder out of the timing.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// The first-run library (cet4, cet6, gre) listed by english, 9 999 rows in one page.
Served& first_run_served() {
    // A function-local static, so one auto-importing server is shared by the three benchmarks that
    // call this. The `ready` initializer runs once, on the first call, and waits for the import,
    // so every caller sees the full library. The server thread lives until static destruction at
    // exit.
    static Served s(true);
    static bool ready = [] {
        s.core->call("getSettings");
        s.core->wait_background();
        return true;
    }();
    (void)ready;
    return s;
}

void BM_GetWordsThroughBridge(benchmark::State& state) {
    Served& s = first_run_served();
    httplib::Client c("127.0.0.1", s.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as a browser does
    const core::json request = {{"key", "words"}, {"args", {"", "", 1, "english", 9999}}};
    size_t bytes = 0;
    // Only the size of the last answer is kept for the counter.
    for (auto _ : state) bytes = s.invoke(c, request).size();
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

void append_json_text(std::string& out, const char* s) {
    out += '"';
    for (; *s; ++s) {
        const unsigned char ch = static_cast<unsigned char>(*s);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", ch);
            out += esc;
        } else {
            out += static_cast<char>(ch);
        }
    }
    out += '"';
}

// The same rows selected from the same image and written as JSON text by hand.
void BM_Native_GetWords(benchmark::State& state) {
    Served& s = first_run_served();
    const std::string image = *core::base64_decode(s.core->store().exportImage());
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The buffer comes from sqlite3_malloc64 because FREEONCLOSE passes ownership to SQLite, which
    // frees it with its own allocator. RESIZEABLE lets SQLite grow the buffer if the database
    // grows.
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::memcpy(copy, image.data(), image.size());
    sqlite3_deserialize(db.getHandle(), "main", copy, static_cast<sqlite3_int64>(image.size()),
                        static_cast<sqlite3_int64>(image.size()),
                        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    SQLite::Statement q(db,
                        "SELECT w.*, r.is_learned, r.ease_factor, r.interval_days, r.next_review, r.total_reviews, "
                        "r.is_blocked, r.phase FROM words w LEFT JOIN reviews r ON w.id = r.word_id ORDER BY "
                        "w.english COLLATE NOCASE LIMIT 9999");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = "{\"ok\":true,\"result\":[";
        bool first_row = true;
        // Picks each value's JSON form from SQLite's per-value type. NULL becomes null, integers
        // are written in full, floats go through std::to_string (2.5 becomes "2.500000"), and
        // anything else goes through getText as a string.
        while (q.executeStep()) {
            out += first_row ? "{" : ",{";
            first_row = false;
            for (int i = 0; i < q.getColumnCount(); ++i) {
                if (i) out += ',';
                append_json_text(out, q.getColumnName(i));
                out += ':';
                const SQLite::Column col = q.getColumn(i);
                if (col.isNull())
                    out += "null";
                else if (col.isInteger())
                    out += std::to_string(col.getInt64());
                else if (col.isFloat())
                    out += std::to_string(col.getDouble());
                else
                    append_json_text(out, col.getText());
            }
            out += '}';
        }
        // Rewinds the query so the next iteration reads from the first row again.
        q.reset();
        out += "]}";
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

// Resident memory (MB) of this process from /proc/self/status: "VmRSS" now, "VmHWM" its peak.
double status_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0;
}

// The large answers of the library and backup screens, five times each, through the bridge: the
// memory they leave behind (resident after, less resident before) and the peak. Run it alone
// (--benchmark_filter=Resident) for a meaningful peak.
void BM_ResidentAfterLargeAnswers(benchmark::State& state) {
    Served& s = first_run_served();
    httplib::Client c("127.0.0.1", s.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    const core::json requests[] = {
        {{"key", "words"}, {"args", {"", "", 1, "english", 9999}}},
        {{"key", "wordsAll"}, {"args", core::json::array()}},
        {{"key", "backupData"}, {"args", core::json::array()}},
    };
    // Sends one small request first, so connection setup and first-request allocations land before
    // the `before` reading instead of in the difference.
    s.invoke(c, {{"key", "getSettings"}, {"args", core::json::array()}});
    const double before = status_mb("VmRSS");
    // With Iterations(1) below, this runs its fifteen requests exactly once. VmHWM is the peak for
    // the whole process so far, not just for this loop.
    for (auto _ : state)
        for (int i = 0; i < 5; ++i)
            for (const auto& r : requests) benchmark::DoNotOptimize(s.invoke(c, r));
    state.counters["rss_before_mb"] = before;
    state.counters["rss_after_mb"] = status_mb("VmRSS");
    state.counters["peak_mb"] = status_mb("VmHWM");
}

void BM_TrivialKeptAlive(benchmark::State& state) {
    Served s(false);
    httplib::Client c("127.0.0.1", s.port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as a browser does
    // One connection for the whole run, so each iteration pays only the request itself.
    for (auto _ : state) benchmark::DoNotOptimize(s.invoke(c, {{"key", "getSettings"}, {"args", core::json::array()}}));
}

void BM_TrivialFreshConnection(benchmark::State& state) {
    Served s(false);
    for (auto _ : state) {
        // A new client per iteration without keep-alive, so each timed iteration includes
        // connecting and, when c is destroyed, closing.
        httplib::Client c("127.0.0.1", s.port);
        c.set_tcp_nodelay(true);
        benchmark::DoNotOptimize(s.invoke(c, {{"key", "getSettings"}, {"args", core::json::array()}}));
    }
}

// Connections that each send one more byte of an endless header every 100 ms, as a stalled or
// hostile client does; one the server cuts is opened again.
struct Trickler {
    // Opens every connection before returning. Each one sends a request head whose X-Pad header is
    // never ended, so the server always holds an incomplete request. The thread starts only when
    // there is something to trickle, but the 300 ms wait happens either way, before any timing.
    Trickler(int port, int connections) : port_(port) {
        head_ = "GET /api/version HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nX-Pad: ";
        for (int i = 0; i < connections; ++i) fds_.push_back(open());
        if (connections > 0) thread_ = std::thread([this] { run(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every one of them taken in
    }
    // Clears the flag and joins before closing anything, because run() may replace descriptors in
    // fds_ until it stops. The join can take up to one 100 ms sleep.
    ~Trickler() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        for (int fd : fds_) ::close(fd);
    }
    // MSG_NOSIGNAL makes a send on a closed peer fail with an error instead of raising SIGPIPE.
    // Failing to connect or to send the whole head throws.
    int open() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::send(fd, head_.data(), head_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(head_.size()))
            throw std::runtime_error("cannot open a trickling connection");
        return fd;
    }
    // Each pass sends one byte to every connection, then sleeps 100 ms; with 100 connections that
    // is 100 bytes per pass. MSG_DONTWAIT stops a full send buffer from stalling the pass, and
    // EAGAIN counts as still open. Any other error reopens that connection, stored in place
    // through the reference.
    void run() {
        while (running_) {
            for (int& fd : fds_) {
                if (::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
                    ::close(fd);
                    fd = open();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    int port_;
    std::string head_;
    std::vector<int> fds_;
    // Atomic so that the destructor's store on the main thread is seen by run()'s loop on the
    // other thread.
    std::atomic<bool> running_{true};
    std::thread thread_;
};

// The page's ordinary request, each on a new connection, while state.range(0) connections trickle.
void BM_TrivialBesideTrickling(benchmark::State& state) {
    Served s(false);
    Trickler trickler(s.port, static_cast<int>(state.range(0)));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        httplib::Client c("127.0.0.1", s.port);
        c.set_tcp_nodelay(true);
        benchmark::DoNotOptimize(s.invoke(c, {{"key", "getSettings"}, {"args", core::json::array()}}));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

}  // namespace

// Each native baseline is registered just before its bridge counterpart, so paired figures appear
// next to each other.
BENCHMARK(BM_Native_Review)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Native_ReviewDurable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewThroughBridge)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Fixed at five iterations, since each iteration imports the full library from scratch.
BENCHMARK(BM_Native_FirstRunImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstRunImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Native_GetWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWordsThroughBridge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentAfterLargeAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrivialFreshConnection)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TrivialKeptAlive)->Unit(benchmark::kMillisecond)->Iterations(50);
// Arg(0) runs with no trickling connections and is the baseline; Arg(100) runs beside one hundred
// of them.
BENCHMARK(BM_TrivialBesideTrickling)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
