/*
 * Chooses the data folder and holds an exclusive advisory lock on a file inside it for the
 * lifetime of a `DataDirLock`, so a second process using the same folder fails at construction.
 */
#include "shell/data_dir.h"

#include "core/base/error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace shell {

std::filesystem::path resolve_data_dir(const std::string& option) {
    // The order is the option, then LEXIWELL_DATA_DIR, then XDG_DATA_HOME/lexiwell, then
    // HOME/.local/share/lexiwell; empty variables count as unset, and without HOME the path is
    // relative to ".".
    if (!option.empty()) return option;
    if (const char* env = std::getenv("LEXIWELL_DATA_DIR"); env && *env) return env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lexiwell";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "lexiwell";
}

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw core::Error("cannot create the data folder " + dir.string() + ": " + ec.message());
    std::string file = (dir / "lexiwell.lock").string();
    // Close-on-exec keeps child processes from inheriting the descriptor, and with it the lock.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw core::Error("cannot open " + file + ": " + std::strerror(errno));
    // LOCK_NB fails at once instead of waiting for the other process to exit.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        throw core::Error("the data folder " + dir.string() + " is in use by another Lexiwell process");
    }
}

DataDirLock::~DataDirLock() {
    // Closing the descriptor releases the flock lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace shell
