// The floor for a start: a program linked with SQLite only that opens kv.sqlite3, reads the
// stored image, decodes its Base64, opens it in memory and reads the settings.
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A lenient decoder: characters outside the alphabet, '=' padding included, are skipped, and every
// four kept characters give 24 bits and three bytes. The buffer is sized for the most possible
// output, size / 4 * 3 + 3, then cut to what was written.
std::string decode_base64(const unsigned char* text, int size) {
    static const auto table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    std::string out(static_cast<size_t>(size) / 4 * 3 + 3, '\0');
    size_t at = 0;
    unsigned bits = 0;
    int count = 0;
    for (int i = 0; i < size; ++i) {
        const int v = table[text[i]];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        if (++count == 4) {
            out[at++] = static_cast<char>(bits >> 16);
            out[at++] = static_cast<char>(bits >> 8);
            out[at++] = static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Three leftover characters hold 18 bits, two bytes plus 2 spare bits, hence shifts of 10 and
    // 2. Two leftover characters hold 12 bits, one byte plus 4 spare bits, hence a shift of 4.
    if (count == 3) {
        out[at++] = static_cast<char>(bits >> 10);
        out[at++] = static_cast<char>(bits >> 2);
    } else if (count == 2) {
        out[at++] = static_cast<char>(bits >> 4);
    }
    out.resize(at);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 for a wrong argument count and with 1 when the file or the vocab_db row is
    // missing or the settings table is empty. Otherwise it exits with 0. run_to_end counts any
    // nonzero status as a failure.
    if (argc != 2) return 2;
    sqlite3* kv = nullptr;
    if (sqlite3_open_v2(argv[1], &kv, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(kv, "SELECT value FROM kv WHERE key = 'vocab_db'", -1, &read, nullptr);
    if (sqlite3_step(read) != SQLITE_ROW) return 1;
    const std::string image = decode_base64(sqlite3_column_text(read, 0), sqlite3_column_bytes(read, 0));
    sqlite3_finalize(read);
    sqlite3_close(kv);

    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::memcpy(bytes, image.data(), image.size());
    // SQLITE_DESERIALIZE_FREEONCLOSE hands the sqlite3_malloc64 buffer to SQLite, which frees it
    // when db is closed.
    sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                        static_cast<sqlite3_int64>(image.size()), SQLITE_DESERIALIZE_FREEONCLOSE);
    sqlite3_stmt* settings = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &settings, nullptr);
    int rows = 0;
    while (sqlite3_step(settings) == SQLITE_ROW) ++rows;
    sqlite3_finalize(settings);
    sqlite3_close(db);
    std::printf("%d\n", rows);
    return rows > 0 ? 0 : 1;
}
