#include "core/base/json_rows.h"

#include <charconv>
#include <cmath>

namespace core {

namespace {

// Length of the valid UTF-8 sequence at p (2 to 4), or 0 with `drop` set to how many bytes
// the replacement stands for: a byte that cannot start a sequence alone, else the bytes before
// the first one that cannot continue it (that byte is read again as a start of its own).
size_t utf8_sequence(const unsigned char* p, size_t avail, size_t& drop) {
    const unsigned char lead = p[0];
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte; later ones are 80..BF
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        drop = 1;
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (k >= avail || p[k] < lo || p[k] > hi) {
            drop = k;
            return 0;
        }
        lo = 0x80;
        hi = 0xBF;
    }
    return need + 1;
}

json::binary_t::container_type bytes_of(std::string_view text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    return json::binary_t::container_type(p, p + text.size());
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    out.reserve(out.size() + n + 2);
    out += '"';
    size_t copied = 0;  // bytes before this are written
    size_t i = 0;
    auto flush = [&] { out.append(text.data() + copied, i - copied); };
    while (i < n) {
        const unsigned char b = p[i];
        if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') {
            ++i;
            continue;
        }
        if (b >= 0x80) {
            size_t drop = 0;
            if (size_t len = utf8_sequence(p + i, n - i, drop)) {
                i += len;
                continue;
            }
            flush();
            out += "\xEF\xBF\xBD";
            i += drop;
            copied = i;
            continue;
        }
        flush();
        switch (b) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default: {
                const char esc[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
                out.append(esc, sizeof esc);
            }
        }
        copied = ++i;
    }
    flush();
    out += '"';
}

void append_json_number(std::string& out, std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

void append_json_number(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The serializer's own shortest round-trip form: 2.5, 1e-07, 3.0.
    char buf[64];
    char* end = ::nlohmann::detail::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

json raw_json(std::string_view text) { return json::binary(bytes_of(text), kRawJsonSubtype); }

bool is_raw_json(const json& value) {
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kRawJsonSubtype;
}

std::string_view raw_json_text(const json& value) {
    if (!is_raw_json(value)) return {};
    const auto& bytes = value.get_binary();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

json expand_raw(json value) {
    if (!is_raw_json(value)) return value;
    return json::parse(raw_json_text(value));
}

}  // namespace core
