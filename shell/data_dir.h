#pragma once
// The learner's data folder and its exclusive lock: whole-image persistence would let two
// processes overwrite each other's work, so only one may own a folder at a time.

#include <filesystem>
#include <string>

namespace shell {

// --data-dir, else $LEXIWELL_DATA_DIR, else $XDG_DATA_HOME/lexiwell, else ~/.local/share/lexiwell.
std::filesystem::path resolve_data_dir(const std::string& option);

class DataDirLock {
public:
    // Creates the folder if needed and takes the lock; throws core::Error naming the folder
    // when another process holds it.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace shell
