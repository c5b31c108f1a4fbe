/*
 * Checks the speech helpers from outside: how a rate becomes words per minute, how a query string
 * decodes into ordered key and value pairs, and that synthesis in English and Chinese yields a
 * well-formed WAV next to a two-voice list.
 */
#include "shell/speech.h"
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Speech, rate_maps_onto_words_per_minute) {
    struct Case {
        double rate;
        int wpm;
    };
    // A rate scales 175 words per minute and rounds, 0.9 giving 157.5 and so 158; results clamp to
    // 80 and 450, and zero or negative rates fall back to 175.
    const Case cases[] = {{1, 175}, {0.9, 158}, {0.5, 88}, {1.5, 263}, {0.3, 80}, {3, 450}, {0, 175}, {-2, 175}};
    for (const auto& c : cases) EXPECT_EQ(shell::words_per_minute(c.rate), c.wpm) << c.rate;
}

TEST(Speech, query_strings_decode) {
    // Plus becomes a space, percent escapes decode as UTF-8 bytes, and a key without an equals
    // sign still yields a pair with an empty value.
    auto q = shell::parse_query("text=hello+world&lang=zh-CN&rate=0.9&voice=&text2=%E4%BD%A0%E5%A5%BD&flag");
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[0], (std::pair<std::string, std::string>{"text", "hello world"}));
    EXPECT_EQ(q[3].second, "");
    EXPECT_EQ(q[4].second, "你好");
    EXPECT_EQ(q[5], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_TRUE(shell::parse_query("").empty());
}

TEST(Speech, english_and_chinese_come_out_as_wav) {
    for (const char* lang : {"en-US", "zh-CN"}) {
        auto wav = shell::synthesize_wav({lang[0] == 'e' ? "apple" : "苹果", lang, 0.9, ""});
        ASSERT_TRUE(wav) << lang;
        ASSERT_GT(wav->size(), 44u + 2000u) << lang;  // a header and some speech
        EXPECT_EQ(wav->substr(0, 4), "RIFF");
        EXPECT_EQ(wav->substr(8, 8), "WAVEfmt ");
        std::uint32_t data_bytes;
        // Bytes 40 to 43 hold the data length, read here in host byte order; adding 44 must give
        // the whole size, so the header is exactly 44 bytes.
        std::memcpy(&data_bytes, wav->data() + 40, 4);
        EXPECT_EQ(data_bytes + 44, wav->size());
    }
    auto voices = shell::speech_voices();
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0]["lang"], "en-US");
    EXPECT_EQ(voices[1]["lang"], "zh-CN");
}
