// The window lives in a module of its own, so that GTK and WebKitGTK are loaded only when a
// window is wanted: `serve`, `call` and --version start without them, and a machine without
// WebKitGTK still runs browser mode. The executable carries the module's bytes and loads them
// from an anonymous in-memory file, so the module always matches the executable (an update
// replaces the executable alone); a build without them loads lexiwell-desktop.so beside the
// executable.

#include "shell/host.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <system_error>

// Set by the executable's desktop_blob.S; absent (null) in programs that do not carry it.
extern "C" const char lexiwell_desktop_module[] __attribute__((weak));
extern "C" const char lexiwell_desktop_module_end[] __attribute__((weak));

namespace shell {

namespace {

// A file descriptor closed when it goes out of scope.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// dlopen of the carried module through a memfd; nullptr (and `why`) when that fails.
void* open_carried(std::string& why) {
    const size_t size = static_cast<size_t>(lexiwell_desktop_module_end - lexiwell_desktop_module);
    Fd file{::memfd_create(kDesktopModule, MFD_CLOEXEC)};
    if (file.fd < 0) {
        why = "memfd_create: " + std::system_category().message(errno);
        return nullptr;
    }
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(file.fd, lexiwell_desktop_module + done, size - done);
        if (n <= 0) {
            why = "cannot write the window module: " + std::system_category().message(errno);
            return nullptr;
        }
        done += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(file.fd);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "cannot load the window module";
    }
    return handle;
}

void* open_beside_executable(std::string& why) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path module = (ec ? std::filesystem::path(".") : exe.parent_path()) / kDesktopModule;
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        why = error ? error : "cannot load " + module.string();
    }
    return handle;
}

}  // namespace

std::unique_ptr<Host> make_platform_host(std::string& why) {
    const char* begin = lexiwell_desktop_module;
    const char* end = lexiwell_desktop_module_end;
    const bool carried = begin != nullptr && end > begin;
    // Kept loaded for the life of the process: the host's code runs until the window closes.
    void* handle = carried ? open_carried(why) : open_beside_executable(why);
    if (!handle) return nullptr;
    using Factory = Host* (*)();
    auto factory = reinterpret_cast<Factory>(dlsym(handle, "lexiwell_make_host"));
    if (!factory) {
        why = "the window module has no window host";
        return nullptr;
    }
    return std::unique_ptr<Host>(factory());
}

}  // namespace shell
