// The window lives in a module of its own, lexiwell-desktop.so beside the executable, so that
// GTK and WebKitGTK are loaded only when a window is wanted: `serve`, `call` and --version start
// without them, and a machine without WebKitGTK still runs browser mode.

#include "shell/host.h"

#include <dlfcn.h>

#include <system_error>

namespace shell {

std::unique_ptr<Host> make_platform_host(std::string& why) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path module = (ec ? std::filesystem::path(".") : exe.parent_path()) / kDesktopModule;
    // Kept loaded for the life of the process: the host's code runs until the window closes.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "cannot load " + module.string();
        return nullptr;
    }
    using Factory = Host* (*)();
    auto factory = reinterpret_cast<Factory>(dlsym(handle, "lexiwell_make_host"));
    if (!factory) {
        why = module.string() + " has no window host";
        return nullptr;
    }
    return std::unique_ptr<Host>(factory());
}

}  // namespace shell
