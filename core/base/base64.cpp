/*
 * Encodes and decodes standard padded Base64 through two tables: the alphabet maps 6-bit values to
 * characters, and kValues maps each byte back, with -1 for anything outside the alphabet. Decoding
 * is split so a caller can size a buffer with base64_decoded_size and fill it with
 * base64_decode_to. base64_decode does both into a string.
 */
#include "core/base/base64.h"

#include <array>
#include <cstdint>

namespace core {

// Table-driven: the stored image (megabytes) is decoded at every start and encoded at every
// image write, where a constant-time coder cost several times more and guards no secret.

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    // The output is filled with '=' at its final length, so padding is never written: 4 bytes give
    // 8 characters, and the tail group writes 2 of them and leaves "==".
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        out[o++] = kAlphabet[v >> 18];
        out[o++] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) out[o++] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

namespace {

size_t padding_of(std::string_view text) {
    if (text.empty() || text.back() != '=') return 0;
    return text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
}

}  // namespace

std::optional<size_t> base64_decoded_size(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // The length must be a multiple of 4; for example, 8 characters ending in "==" give 8 / 4 * 3
    // - 2 = 4 bytes.
    return text.size() / 4 * 3 - padding_of(text);
}

// Standard alphabet with "=" padding, nothing else: no white space, no missing padding, and
// no bits set past the data in the last group.
bool base64_decode_to(std::string_view text, char* out) {
    if (text.size() % 4 != 0) return false;
    const size_t padding = padding_of(text);
    const size_t body = text.size() - padding;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0, o = 0;
    for (; i + 4 <= body; i += 4) {
        const int a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]], d = kValues[in[i + 3]];
        // A -1 in any of the four sets the sign bit of the OR, so one test rejects any foreign
        // character, including a '=' inside the body.
        if ((a | b | c | d) < 0) return false;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        out[o++] = static_cast<char>(v >> 16);
        out[o++] = static_cast<char>(v >> 8);
        out[o++] = static_cast<char>(v);
    }
    if (padding > 0) {
        const int a = kValues[in[i]], b = kValues[in[i + 1]], c = padding == 1 ? kValues[in[i + 2]] : 0;
        if ((a | b | c) < 0) return false;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        // Unused bits must be zero. With two '=' only the top 8 of 24 bits are data, so the low 16
        // must be clear; with one '=' the low 8 must be clear.
        if ((padding == 2 ? v & 0xFFFF : v & 0xFF) != 0) return false;
        out[o++] = static_cast<char>(v >> 16);
        if (padding == 1) out[o++] = static_cast<char>(v >> 8);
    }
    return true;
}

std::optional<std::string> base64_decode(std::string_view text) {
    const auto size = base64_decoded_size(text);
    if (!size) return std::nullopt;
    std::string out(*size, '\0');
    if (!base64_decode_to(text, out.data())) return std::nullopt;
    return out;
}

}  // namespace core
