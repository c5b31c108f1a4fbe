// Runs the built executable as a learner or a script would.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The child's exit code, or -1 if it did not exit normally, plus everything it wrote to standard
// output and standard error.
struct RunResult {
    int code;
    std::string out;
    std::string err;
};

// Reads a whole file into a string; a file that cannot be opened reads as empty.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system temp directory, named by process id and a per-process counter so
// several in one run do not collide. Any leftover with that name is removed first, and the folder
// and its contents are deleted on destruction.
struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("lexiwell-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

// Runs `lexiwell ARGS` with the data folder and fixed clock; arguments are single-quoted.
RunResult lexiwell(const fs::path& data, const std::vector<std::string>& args) {
    // The environment fixes the clock, turns off automatic import and points the data folder at
    // data. LEXIWELL_BINARY is pasted as a string literal between the quotes.
    std::string cmd = "LEXIWELL_NOW=2026-03-01T07:00:00Z LEXIWELL_AUTO_IMPORT=0 LEXIWELL_DATA_DIR='" + data.string() +
                      "' '" LEXIWELL_BINARY "'";
    // Single quotes keep each argument as one shell word, so JSON with spaces or double quotes
    // reaches the program unchanged.
    for (const auto& a : args) cmd += " '" + a + "'";
    // The capture files sit beside the data folder, e.g. data.out and data.err, inside the TempDir
    // but outside the data folder itself.
    fs::path out = data.parent_path() / (data.filename().string() + ".out");
    fs::path err = data.parent_path() / (data.filename().string() + ".err");
    int status = std::system((cmd + " >'" + out.string() + "' 2>'" + err.string() + "'").c_str());
    // WEXITSTATUS only holds when WIFEXITED; a child ended by a signal reports -1.
    RunResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
}

}  // namespace

TEST(Cli, call_prints_one_line_of_json_or_fails_by_kind) {
    TempDir dir;
    fs::path data = dir.path / "data";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* out_part;
        const char* err_part;
    };
    // Cases run in order against one data folder, so later ones see earlier writes: the settings
    // update is read back, the added words get ids 1 and 2, and after bulkDelete wordsAll is
    // empty. Code 1 marks a call that fails at run time, and code 2 marks bad usage or arguments
    // that are not JSON.
    const Case cases[] = {
        {{"call", "getSettings"}, 0, "\"daily_new_words\":20", ""},
        {{"call", "updateFullSettings", R"({"daily_new_words":35})"}, 0, "\"daily_new_words\":35", ""},
        {{"call", "getFullSettings"}, 0, "\"daily_new_words\":35", ""},  // the write was durable
        {{"call", "login"}, 1, "", "no local handler for login"},
        // A list is one argument, not spread into several.
        {{"call", "addWord", R"({"english":"apple"})"}, 0, "\"id\":1", ""},
        {{"call", "addWord", R"({"english":"pear"})"}, 0, "\"id\":2", ""},
        {{"call", "bulkDelete", "[1,2]"}, 0, "\"count\":2", ""},
        {{"call", "wordsAll"}, 0, "[]", ""},
        // A list written as text straight from its query prints as one line, escaped.
        {{"call", "addWord", R"({"english":"say \"hi\"\t"})"}, 0, "\"success\":true", ""},
        {{"call", "words"}, 0, R"("english":"say \"hi\"\t")", ""},
        {{"call", "review", "1e308", "4"}, 1, "", "invalid argument word_id: 1e+308 is out of range"},
        {{"call", "getSettings", "{bad json"}, 2, "", "not JSON"},
        {{"call", "getSettings", std::string(60000, '[') + std::string(60000, ']')}, 2, "", "nested too deeply"},
        {{"--no-such-option"}, 2, "", "lexiwell:"},
        {{"call"}, 2, "", "lexiwell:"},
        {{"--version"}, 0, LEXIWELL_VERSION, ""},
    };
    for (const auto& c : cases) {
        // Labels failures with the command and, when present, its first argument.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        RunResult r = lexiwell(data, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        // An empty out_part or err_part is found at position 0 of any string, so those cases check
        // nothing on that stream.
        EXPECT_NE(r.out.find(c.out_part), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        // A successful call prints exactly one newline-terminated line of valid JSON.
        if (c.code == 0 && c.args[0] == "call") {
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
            EXPECT_TRUE(nlohmann::json::accept(r.out));
        }
    }
}

// GTK and WebKitGTK live in the desktop module, loaded only when a window opens.
TEST(Cli, executable_needs_no_desktop_libraries) {
    // ldd lists the shared libraries the executable links against, and the test reads its whole
    // output.
    FILE* p = popen("ldd '" LEXIWELL_BINARY "'", "r");
    ASSERT_NE(p, nullptr);
    std::string libs;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) libs += buf.data();
    pclose(p);
    // sqlite must be listed, which shows that ldd produced a real listing.
    EXPECT_NE(libs.find("libsqlite3"), std::string::npos) << libs;
    // Neither the window's libraries nor those of speech and downloads, loaded when needed.
    for (const char* lib : {"libgtk", "libwebkit", "libcurl", "libespeak"})
        EXPECT_EQ(libs.find(lib), std::string::npos) << lib << " in\n" << libs;
}

TEST(Cli, second_process_on_same_folder_is_refused) {
    TempDir dir;
    fs::path data = dir.path / "data";
    fs::create_directories(data);
    fs::path url_file = dir.path / "url";
    // The shell starts the server in the background and echoes its pid, while the server's
    // standard output, which carries its URL, goes to url_file.
    std::string cmd = "LEXIWELL_DATA_DIR='" + data.string() + "' '" LEXIWELL_BINARY "' serve >'" + url_file.string() +
                      "' 2>/dev/null & echo $!";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[32] = {};
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    int pid = std::atoi(buf);
    // Polls for up to about four seconds (400 × 10 ms) for the URL with its token to appear.
    for (int i = 0; i < 400 && slurp(url_file).find("token=") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // rfind at position 0 checks that the file starts with the loopback URL.
    EXPECT_NE(slurp(url_file).rfind("http://127.0.0.1:", 0), std::string::npos);
    // A second process on the same folder must exit with code 1, name the folder and say it is in
    // use.
    RunResult r = lexiwell(data, {"call", "getSettings"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(data.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("in use"), std::string::npos) << r.err;
    ::kill(pid, SIGTERM);
    // The server is not this process's child (the shell started it): wait until it is gone.
    for (int i = 0; i < 300 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Once it has gone, the folder is free again.
    EXPECT_EQ(lexiwell(data, {"call", "getSettings"}).code, 0);
}

TEST(Cli, report_prints_the_daily_report_as_text) {
    TempDir dir;
    // Runs report on the temp dir itself as the data folder, so nothing has been studied yet.
    RunResult r = lexiwell(dir.path, {"report"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The report must begin with a level-two Markdown heading.
    EXPECT_EQ(r.out.rfind("## ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n\n📭 **今天还没有开始学习。**\n\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\n> ✨ \""), std::string::npos) << r.out;
    // An extra argument is a usage error, exit code 2.
    EXPECT_EQ(lexiwell(dir.path, {"report", "extra"}).code, 2);
}
