// The image's Base64: what it accepts and refuses, and round trips of every tail length.

#include "core/base/base64.h"

#include <gtest/gtest.h>

#include <random>

TEST(Base64, decodes_padded_text_and_refuses_anything_else) {
    struct Case {
        const char* text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", std::string()},
        {"Zg==", std::string("f")},
        {"Zm8=", std::string("fo")},
        {"Zm9v", std::string("foo")},
        {"Zm9vYg==", std::string("foob")},
        {"AP8A", std::string("\0\xff\0", 3)},
        {"Zg", std::nullopt},            // padding missing
        {"Zg=", std::nullopt},           // length not a multiple of four
        {"Z===", std::nullopt},          // three padding marks
        {"Zh==", std::nullopt},          // bits set past the data
        {"Zm9=", std::nullopt},          // bits set past the data
        {"Zm9v\n", std::nullopt},        // white space
        {"Zm=v", std::nullopt},          // padding inside
        {"Zm9-", std::nullopt},          // the URL alphabet
        {"Zm9vYg==Zg==", std::nullopt},  // padding before the end
    };
    for (const auto& c : cases) EXPECT_EQ(core::base64_decode(c.text), c.bytes) << c.text;
}

TEST(Base64, round_trips_every_length) {
    std::mt19937 rng(7);
    for (size_t n = 0; n < 70; ++n) {
        std::string bytes(n, '\0');
        for (auto& b : bytes) b = static_cast<char>(rng());
        const std::string text = core::base64_encode(bytes);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(core::base64_decode(text), bytes) << n;
    }
    EXPECT_EQ(core::base64_encode("foob"), "Zm9vYg==");
}
