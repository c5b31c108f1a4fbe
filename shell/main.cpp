// lexiwell: desktop mode (falls back to browser mode), `serve`, `call KEY [ARG ...]`, `report`.

#include "core/app/composition.h"
#include "core/base/error.h"
#include "core/base/json_rows.h"
#include "shell/assets.h"
#include "shell/bridge.h"
#include "shell/data_dir.h"
#include "shell/host.h"
#include "shell/http_server.h"
#include "shell/updater.h"

#include <spawn.h>
#include <sys/wait.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>

extern char** environ;

namespace {

// Everything one running program owns, in the order it must be built and torn down.
struct App {
    explicit App(const std::string& data_dir_option)
        : data_dir(shell::resolve_data_dir(data_dir_option)),
          lock(data_dir),
          kv(data_dir / "kv.sqlite3"),
          core(kv, core::process_clock(), &shell::embedded_assets(), core::operation_table()),
          updater(shell::build_update_defaults(), shell::make_platform_installer(), data_dir / "update.json"),
          bridge(core, kv, &shell::embedded_assets(), &updater) {
        // LEXIWELL_SEED fixes every random choice, for tests and the recorded answers.
        if (const char* seed = std::getenv("LEXIWELL_SEED"); seed && *seed) {
            const auto value = std::strtoull(seed, nullptr, 10);
            core.rng().seed(value);
            core::seed_sql_random(static_cast<unsigned>(value));
        }
        core::install_modules(core, core_options());
    }

    // What the environment asks of the core: LEXIWELL_AUTO_IMPORT=0 keeps a new library empty.
    static core::CoreOptions core_options() {
        core::CoreOptions options;
        const char* auto_import = std::getenv("LEXIWELL_AUTO_IMPORT");
        options.auto_import = !(auto_import && std::string(auto_import) == "0");
        return options;
    }

    std::filesystem::path data_dir;
    shell::DataDirLock lock;
    core::SqliteKvStore kv;
    core::Core core;
    shell::Updater updater;  // reads update.json only when the learner asks for an update
    shell::Bridge bridge;
};

shell::HttpServer* g_server = nullptr;

void on_signal(int) {
    if (g_server) g_server->stop();
}

// Opens the address in the default browser without a shell in between.
void open_in_browser(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        std::cerr << "lexiwell: could not start a browser; open the address above yourself\n";
}

int serve_app(App& app, int port, bool open) {
    shell::HttpServer server(app.bridge, {port, ""});
    server.bind();
    std::cout << server.launch_url() << std::endl;
    g_server = &server;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    if (open) open_in_browser(server.launch_url());
    server.listen();
    g_server = nullptr;
    return 0;
}

int run_serve(const std::string& data_dir, int port, bool open) {
    App app(data_dir);
    return serve_app(app, port, open);
}

// The window when it can open; otherwise browser mode on the same data folder.
int run_desktop(const std::string& data_dir) {
    App app(data_dir);
    std::string why;
    if (auto host = shell::make_platform_host(why)) {
        shell::HostResult result = host->run(app.bridge, app.data_dir);
        if (result.kind == shell::HostResult::closed) return 0;
        std::cerr << "lexiwell: " << result.reason << "; starting browser mode instead\n";
    } else {
        std::cerr << "lexiwell: no desktop window (" << why << "); starting browser mode instead\n";
    }
    try {
        return serve_app(app, 0, true);
    } catch (const std::exception& e) {
        std::cerr << "lexiwell: fatal: neither the window nor browser mode could start: " << e.what() << "\n";
        return 1;
    }
}

int run_call(const std::string& data_dir, const std::string& key, const std::vector<std::string>& raw_args) {
    core::json args = core::json::array();
    for (size_t i = 0; i < raw_args.size(); ++i) {
        if (auto why = shell::json_shape_error(raw_args[i]); !why.empty()) {
            std::cerr << "lexiwell: argument " << i + 1 << ": " << why << "\n";
            return 2;
        }
        core::json v = core::json::parse(raw_args[i], nullptr, false);
        if (v.is_discarded()) {
            std::cerr << "lexiwell: argument " << i + 1 << " is not JSON: " << raw_args[i] << "\n";
            return 2;
        }
        args.push_back(std::move(v));
    }
    App app(data_dir);
    try {
        // A new library's first-run import finishes before the operation sees the library.
        try {
            app.core.call("importStatus");
        } catch (const std::exception&) {
            // The operation itself reports a Store that cannot open.
        }
        app.core.wait_background();
        core::json result = app.core.call(key, args);
        app.core.wait_background();
        if (core::is_raw_json(result))
            std::cout << core::raw_json_text(result) << std::endl;
        else
            std::cout << result.dump(-1, ' ', false, core::json::error_handler_t::replace) << std::endl;
        return 0;
    } catch (const std::exception& e) {
        app.core.wait_background();
        std::cerr << e.what() << "\n";
        return 1;
    }
}

// The day's learning report as plain text, for a diary or a script.
int run_report(const std::string& data_dir) {
    App app(data_dir);
    try {
        const core::json result = core::expand_raw(app.core.call("dailyReport", core::json::array()));
        app.core.wait_background();
        std::cout << result.at("report").get<std::string>() << std::endl;
        return 0;
    } catch (const std::exception& e) {
        app.core.wait_background();
        std::cerr << "lexiwell: " << e.what() << "\n";
        return 1;
    }
}

// LEXIWELL_NOW fixes the clock at an ISO-8601 instant, for tests and debugging.
void fix_clock_from_environment() {
    const char* now = std::getenv("LEXIWELL_NOW");
    if (!now || !*now) return;
    auto ms = core::parse_iso_instant(now);
    if (!ms) throw core::Error(std::string("LEXIWELL_NOW is not an ISO-8601 instant: ") + now);
    core::process_clock().set_fixed(ms);
}

// The command line with each ARG of `call` kept as one value. CLI11 spreads a value written
// as [a,b] into several values of a list option; a leading blank stops that, and JSON ignores
// it, so `call bulkDelete '[1,2]'` passes one list.
std::vector<std::string> protect_json_lists(int argc, char** argv) {
    std::vector<std::string> args;
    bool after_call = false;
    for (int i = argc - 1; i > 0; --i) args.emplace_back(argv[i]);  // CLI11 takes them reversed
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (after_call && !it->empty() && it->front() == '[') it->insert(0, " ");
        after_call = after_call || *it == "call";
    }
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Lexiwell: English vocabulary trainer"};
    cli.set_version_flag("--version", std::string(shell::kVersion));
    std::string data_dir;
    cli.add_option("--data-dir", data_dir, "the learner's data folder")->envname("LEXIWELL_DATA_DIR");

    int port = 0;
    bool open = false;
    auto* serve = cli.add_subcommand("serve", "browser mode on 127.0.0.1");
    serve->add_option("--port", port, "port (default: any free port)")->check(CLI::Range(0, 65535));
    serve->add_flag("--open", open, "open the default browser");
    serve->fallthrough();

    std::string key;
    auto* call = cli.add_subcommand("call", "run one operation and print its result as JSON");
    call->add_option("key", key, "operation key")->required();
    std::vector<std::string> call_args;
    call->add_option("args", call_args, "arguments, each one JSON value");
    call->fallthrough();
    call->positionals_at_end();

    auto* report = cli.add_subcommand("report", "print today's learning report as plain text");
    report->fallthrough();

    try {
        cli.parse(protect_json_lists(argc, argv));
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        std::cerr << "lexiwell: " << what.substr(0, what.find('\n')) << " (see lexiwell --help)\n";
        return 2;
    }

    try {
        fix_clock_from_environment();
        if (*call) return run_call(data_dir, key, call_args);
        if (*serve) return run_serve(data_dir, port, open);
        if (*report) return run_report(data_dir);
        return run_desktop(data_dir);
    } catch (const std::exception& e) {
        std::cerr << "lexiwell: " << e.what() << "\n";
        return 1;
    }
}
