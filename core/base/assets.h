#pragma once
// Read access to the built-in files (word lists, dictionaries, seed image) by their URL
// path, e.g. "/word_lists/cet4.json". The shell provides the embedded table; tests a map.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace core {

class Assets {
public:
    virtual ~Assets() = default;
    // The file's bytes, or nullopt when the table has no such key (no fallback pages here).
    virtual std::optional<std::string> read(std::string_view key) const = 0;
};

class MemoryAssets : public Assets {
public:
    std::optional<std::string> read(std::string_view key) const override {
        auto it = files.find(std::string(key));
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> files;
};

}  // namespace core
