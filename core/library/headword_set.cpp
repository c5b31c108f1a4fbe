/*
 * Keeps every headword's bytes back to back in one string, with a start offset per word, and a
 * power-of-two table of slots using linear probing. Each slot holds the word's index plus one and
 * the low 32 bits of its hash. `insert` grows the table first if needed, then asks `find` for the
 * matching slot or the empty one where the word belongs, and fills it. `grow` re-places the slots
 * by hashing the stored text again. `library_headwords` sizes a set from the stored word count
 * plus extra room, then inserts every stored headword.
 */
#include "core/library/headword_set.h"
#include "core/store/tables/words.h"

#include <functional>

namespace core {

namespace {

// Smallest power of two, at least 16, that is at least twice `words`. For example, 100 words goes
// 16, 32, 64, 128, 256 and returns 256, because 128 < 200.
size_t capacity_for(size_t words) {
    size_t capacity = 16;
    while (capacity < words * 2) capacity *= 2;
    return capacity;
}

size_t hash_of(std::string_view word) { return std::hash<std::string_view>{}(word); }

}  // namespace

HeadwordSet::HeadwordSet(size_t expected) : slots_(capacity_for(expected)) {
    starts_.reserve(expected);
    text_.reserve(expected * 8);
}

std::string_view HeadwordSet::word_at(std::uint32_t index) const {
    const size_t begin = starts_[index];
    // The last word has no next start, so it runs to the end of `text_`.
    const size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(begin, end - begin);
}

size_t HeadwordSet::find(std::string_view word, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    // The probe always stops, because `insert` keeps the table at most half full, so an empty slot
    // always exists.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.word == 0) return i;
        // The cheap 32-bit hash check comes first, so most non-matching slots skip the string
        // compare.
        if (slot.hash == static_cast<std::uint32_t>(hash) && word_at(slot.word - 1) == word) return i;
    }
}

bool HeadwordSet::contains(std::string_view word) const { return slots_[find(word, hash_of(word))].word != 0; }

bool HeadwordSet::insert(std::string_view word) {
    // Grows before `find`, since growing would invalidate the slot index `find` returns. With 16
    // slots and 8 words stored, (8+1)*2 = 18 > 16, so the table doubles to 32 and never passes
    // half full.
    if ((starts_.size() + 1) * 2 > slots_.size()) grow();
    const size_t hash = hash_of(word);
    Slot& slot = slots_[find(word, hash)];
    if (slot.word != 0) return false;
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_.append(word);
    // `starts_.size()` after the push is the new word's index plus one. That value is never 0, so
    // the slot reads as taken.
    slot = {static_cast<std::uint32_t>(starts_.size()), static_cast<std::uint32_t>(hash)};
    return true;
}

void HeadwordSet::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.word == 0) continue;
        // The stored hash keeps only 32 bits: the full one is taken again from the word.
        size_t i = hash_of(word_at(slot.word - 1)) & mask;
        while (slots_[i].word != 0) i = (i + 1) & mask;
        // Slots move whole. `text_` and `starts_` are untouched, so the stored word indices stay
        // valid.
        slots_[i] = slot;
    }
}

HeadwordSet library_headwords(Store& store, size_t room_for_more) {
    const auto stored = static_cast<size_t>(word_count(store));
    HeadwordSet set(stored + room_for_more);
    each_headword(store, [&](std::string_view english) { set.insert(english); });
    return set;
}

}  // namespace core
