// Starting the program on the default library, against the floor of a program linked with SQLite
// only that reads and opens the same stored image (bench/tools/bare_start.cpp): `--version`,
// `call getSettings`, and `serve` up to its first answered request. Wall time of whole processes.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A data folder holding the default library, made once.
const fs::path& library_dir() {
    // The folder is built on first use only, by running the real program's `call getSettings` once
    // so the stored image exists before any timing. A nonzero exit aborts the whole run. Its name
    // carries the process id, so Cleanup below can rebuild the same path without this static.
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("lexiwell-start-bench-" + std::to_string(::getpid()));
        // Clears a leftover folder of the same name, so the first run always starts from an empty
        // library.
        fs::remove_all(d);
        fs::create_directories(d);
        const std::string cmd = "'" LEXIWELL_BINARY "' --data-dir '" + d.string() + "' call getSettings >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return d;
    }();
    return dir;
}

struct Cleanup {
    // Runs at program exit and rebuilds the folder name from the process id. The error_code
    // overload keeps a missing folder, as when library_dir was never called, from throwing.
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("lexiwell-start-bench-" + std::to_string(::getpid())), ec);
    }
} cleanup;

// Starts args[0] as a path, with no PATH search, and returns without waiting. The child's stdout
// goes to stdout_fd when one is given, otherwise to /dev/null, so its output never mixes with the
// report. A failed spawn aborts.
pid_t spawn(const std::vector<std::string>& args, int stdout_fd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The median of the iterations' times, beside the mean the library reports.
struct Medians {
    benchmark::State& state;
    std::vector<double> seconds;
    void add(Clock::time_point start) {
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    // For an even count this takes the upper of the two middle values: with 30 iterations it is
    // index 15, the 16th fastest.
    ~Medians() {
        if (seconds.empty()) return;
        std::sort(seconds.begin(), seconds.end());
        state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    }
};

void run_to_end(benchmark::State& state, const std::vector<std::string>& args) {
    Medians times{state, {}};
    // Each iteration times the spawn and the wait for exit together. A failed exit still records
    // its time before the run is marked as failed.
    for (auto _ : state) {
        const auto start = Clock::now();
        int status = 0;
        waitpid(spawn(args), &status, 0);
        times.add(start);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the process failed");
    }
}

void BM_BareStart(benchmark::State& state) {
    run_to_end(state, {BARE_START_BINARY, (library_dir() / "kv.sqlite3").string()});
}

void BM_Version(benchmark::State& state) { run_to_end(state, {LEXIWELL_BINARY, "--version"}); }

void BM_CallGetSettings(benchmark::State& state) {
    run_to_end(state, {LEXIWELL_BINARY, "--data-dir", library_dir().string(), "call", "getSettings"});
}

// From the spawn to the answer of the first operation the page would ask for.
void BM_ServeFirstAnswer(benchmark::State& state) {
    Medians times{state, {}};
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) std::abort();
        const auto start = Clock::now();
        const pid_t pid = spawn({LEXIWELL_BINARY, "--data-dir", library_dir().string(), "serve"}, out[1]);
        // The parent's copy of the write end is closed, so the read below ends at end of file if
        // the server exits without printing a line.
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        // http://127.0.0.1:PORT/?token=TOKEN
        const size_t colon = line.rfind(':'), slash = line.find('/', colon), eq = line.rfind('=');
        const int port = std::atoi(line.substr(colon + 1, slash - colon - 1).c_str());
        const std::string token = line.substr(eq + 1);
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/invoke", {{"X-Lexiwell-Token", token}}, R"({"key":"getSettings","args":[]})",
                               "application/json");
        // The clock stops at the answer; stopping the server and reaping it stay outside the
        // measured span.
        times.add(start);
        if (!res || res->status != 200) state.SkipWithError("no answer");
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        close(out[0]);
    }
}

}  // namespace

// With manual time the reported figures are the values passed to SetIterationTime, in
// milliseconds, over a fixed 30 processes each.
BENCHMARK(BM_BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Version)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_CallGetSettings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ServeFirstAnswer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK_MAIN();
