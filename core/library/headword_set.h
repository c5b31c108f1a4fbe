#pragma once
// A set of headwords for one import: the library's words plus those added so far. Open
// addressing over one buffer of text, so that reading a library of 100 000 words into it costs
// no allocation per word (a node-based set spent more on its nodes than on the words).

#include "core/store/store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class HeadwordSet {
public:
    explicit HeadwordSet(size_t expected = 0);

    // Adds `word`; false when it was there already.
    bool insert(std::string_view word);
    bool contains(std::string_view word) const;
    size_t size() const { return starts_.size(); }

private:
    struct Slot {
        std::uint32_t word = 0;  // index + 1 into starts_; 0 is empty
        std::uint32_t hash = 0;  // low bits of the hash, to skip most comparisons
    };
    std::string_view word_at(std::uint32_t index) const;
    // The slot holding `word`, or the empty slot where it would go.
    size_t find(std::string_view word, size_t hash) const;
    void grow();

    std::string text_;                   // every word, one after another
    std::vector<std::uint32_t> starts_;  // where each word begins in text_; it ends where the next begins
    std::vector<Slot> slots_;            // a power of two, at most half full
};

// The library's headwords, read once (one column, no record per row), with room for
// `room_for_more` words an import may add.
HeadwordSet library_headwords(Store& store, size_t room_for_more = 0);

}  // namespace core
