#pragma once
// The seam between the program and the platform's native window with its web view. A host
// shows the user interface from the asset table through the bridge, under a private origin
// only it answers; the core and the user interface know nothing of which host runs them.
// Linux has the GTK/WebKitGTK host (desktop_host.h); a Windows WebView2 host would be a
// second implementation of this interface and of make_platform_host().

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace shell {

class Bridge;

struct WindowLayout {
    const char* label;
    const char* title;
    int width, height;          // initial size, logical pixels
    int min_width, min_height;  // the layout is a single narrow column
    const char* start_path;     // first page, from the asset table
};
inline constexpr WindowLayout kMainWindow{"main", "Lexiwell", 420, 760, 360, 600, "/index.html"};

// Names the web view's own storage, which lives in the data folder.
inline constexpr const char* kAppId = "org.lexiwell.Lexiwell";

struct HostResult {
    enum Kind {
        closed,       // the learner closed the window, or the process was asked to stop
        unavailable,  // no display, or the web view could not start: use browser mode instead
    } kind;
    std::string reason;  // for `unavailable`: one line saying why
};

class Host {
public:
    virtual ~Host() = default;
    // Opens the main window on `bridge`, its web view's storage under `data_dir`, and runs the
    // event loop until the window closes or the process gets SIGINT/SIGTERM. The host answers
    // requests of its private origin through the bridge, off the event loop's thread.
    virtual HostResult run(Bridge& bridge, const std::filesystem::path& data_dir) = 0;
};

// The host of this platform, loaded from its module; nullptr, with `why`, when it cannot load.
inline constexpr const char* kDesktopModule = "lexiwell-desktop.so";
std::unique_ptr<Host> make_platform_host(std::string& why);

// Only http and https addresses may leave the app for the system browser.
inline bool is_external_address(std::string_view uri) {
    auto starts = [uri](std::string_view prefix) {
        if (uri.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if ((uri[i] >= 'A' && uri[i] <= 'Z' ? uri[i] + ('a' - 'A') : uri[i]) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace shell
