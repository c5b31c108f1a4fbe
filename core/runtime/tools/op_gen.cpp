// op_gen: reads the operation manifest and writes the C++ operation table with each
// operation's argument decoding, and the UI's operation map.
//
// usage: op_gen MANIFEST OUT_HEADER OUT_SOURCE OUT_TS RECORDS OUT_RECORDS_DIR
//
// From the records declaration (RECORDS) it writes records.h, records.cpp, records.ts and
// records.json into OUT_RECORDS_DIR; each handler returns the record its row names.
//
// A fault in the manifest (a duplicate key, an unknown type, a default that is not JSON, keys
// sharing an operation with different arguments) ends the build with the file and line.

#include "core/runtime/tools/records_gen.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

struct Argument {
    std::string name;
    std::string type;     // int, real, text, bool, json, ids, or a named decoder
    std::string ts_type;  // empty: the type's own
    bool has_default = false;
    json default_value;
};

struct Row {
    int line = 0;
    std::string key;
    std::string operation;
    std::string result;
    bool uses_db = true;
    bool pending = false;
    std::vector<Argument> args;
};

struct Fault : std::runtime_error {
    Fault(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

const std::set<std::string> kTypes = {"int", "real", "text", "bool", "json", "ids"};

// Named decoders (core/runtime/decoders.h): the argument as it arrived (its default when left
// out or null) goes through `decode_NAME`, which hands the handler a typed value.
struct Decoder {
    std::string cpp_type;
    std::string ts_type;  // the TypeScript type, unless the argument names its own
};
const std::map<std::string, Decoder> kDecoders = {
    {"grade", {"Grade", "number"}},
    {"card_answer", {"Answer", "Category"}},
    {"category_text", {"Answer", "Category"}},
    {"requested_algorithm", {"Algorithm", "Algorithm"}},
    {"quiz_mode", {"QuizMode", "string"}},
    {"word_source", {"WordSource", "string"}},
    {"wrong_words_kind", {"WrongWordsKind", "string"}},
};

bool is_decoder(const Argument& a) { return kDecoders.count(a.type) > 0; }

Argument parse_argument(const std::string& field, int line) {
    static const std::regex form(R"(^([a-z][a-z0-9_]*):([a-z_]+)(<([^=]+)>)?(=(.*))?$)");
    std::smatch m;
    if (!std::regex_match(field, m, form)) throw Fault(line, "argument is not name:type[<TsType>][=default]: " + field);
    Argument a;
    a.name = m[1];
    a.type = m[2];
    a.ts_type = m[4];
    if (!kTypes.count(a.type) && !kDecoders.count(a.type)) throw Fault(line, "unknown argument type " + a.type);
    if (m[5].matched) {
        a.has_default = true;
        a.default_value = json::parse(std::string(m[6]), nullptr, false);
        if (a.default_value.is_discarded()) throw Fault(line, "default of " + a.name + " is not JSON");
        const json& d = a.default_value;
        bool fits = d.is_null() || (a.type == "int" && d.is_number_integer()) || (a.type == "real" && d.is_number()) ||
                    (a.type == "text" && d.is_string()) || (a.type == "bool" && d.is_boolean()) || a.type == "json" ||
                    (a.type == "ids" && d.is_array()) || kDecoders.count(a.type);
        if (!fits) throw Fault(line, "default of " + a.name + " does not fit its type " + a.type);
    }
    return a;
}

std::vector<Row> read_manifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<Row> rows;
    std::set<std::string> keys;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream fields(text);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        if (f.size() < 3) throw Fault(line, "a row needs a key, an operation and a result");
        Row r;
        r.line = line;
        r.key = f[0];
        r.operation = f[1];
        r.result = f[2];
        static const std::regex name(R"(^[A-Za-z][A-Za-z0-9]*$)");
        if (!std::regex_match(r.key, name) || !std::regex_match(r.operation, name))
            throw Fault(line, "keys and operations are plain identifiers");
        for (size_t i = 3; i < f.size(); ++i) {
            if (f[i] == "@nodb")
                r.uses_db = false;
            else if (f[i] == "@pending")
                r.pending = true;
            else if (f[i][0] == '@')
                throw Fault(line, "unknown flag " + f[i]);
            else
                r.args.push_back(parse_argument(f[i], line));
        }
        if (!keys.insert(r.key).second) throw Fault(line, "key declared twice: " + r.key);
        std::set<std::string> names;
        for (const auto& a : r.args)
            if (!names.insert(a.name).second) throw Fault(line, "argument named twice: " + a.name);
        rows.push_back(std::move(r));
    }
    // Keys naming the same operation reach one handler: they must agree on everything it sees.
    std::map<std::string, const Row*> first;
    for (const auto& r : rows) {
        auto [it, fresh] = first.emplace(r.operation, &r);
        if (fresh) continue;
        const Row& o = *it->second;
        bool same = o.uses_db == r.uses_db && o.pending == r.pending && o.args.size() == r.args.size();
        for (size_t i = 0; same && i < r.args.size(); ++i)
            same = o.args[i].name == r.args[i].name && o.args[i].type == r.args[i].type &&
                   o.args[i].has_default == r.args[i].has_default && o.args[i].default_value == r.args[i].default_value;
        if (!same)
            throw Fault(r.line, "key " + r.key + " shares operation " + r.operation + " with " + o.key + " (line " +
                                    std::to_string(o.line) + ") but not its arguments and flags");
    }
    return rows;
}

bool optional_value(const Argument& a) {
    return a.has_default && a.default_value.is_null() && a.type != "json" && !is_decoder(a);
}

std::string cpp_type(const Argument& a) {
    if (is_decoder(a)) return kDecoders.at(a.type).cpp_type;
    std::string t = a.type == "int"    ? "std::int64_t"
                    : a.type == "real" ? "double"
                    : a.type == "text" ? "std::string"
                    : a.type == "bool" ? "bool"
                    : a.type == "ids"  ? "std::vector<std::int64_t>"
                                       : "json";
    return optional_value(a) ? "std::optional<" + t + ">" : t;
}

// The C++ expression of an argument's default (the type's zero when it has none).
std::string cpp_default(const Argument& a) {
    const json& d = a.default_value;
    if (a.type == "int") return a.has_default ? std::to_string(d.get<std::int64_t>()) : "0";
    if (a.type == "real") return a.has_default ? d.dump() : "0.0";
    if (a.type == "text") return a.has_default ? "std::string(" + d.dump() + ")" : "std::string()";
    if (a.type == "bool") return a.has_default && d.get<bool>() ? "true" : "false";
    if (a.type == "ids") {
        std::string out = "std::vector<std::int64_t>{";
        if (a.has_default)
            for (size_t i = 0; i < d.size(); ++i) out += (i ? ", " : "") + d[i].dump();
        return out + "}";
    }
    if (!a.has_default || d.is_null()) return "json()";  // json and the named decoders
    return "json::parse(R\"json(" + d.dump() + ")json\")";
}

std::string decode_call(const Argument& a, size_t index) {
    const std::string pos = std::to_string(index), name = "\"" + a.name + "\"";
    if (is_decoder(a)) {
        if (a.has_default && !a.default_value.is_null())
            return "decode_" + a.type + "(arg_or(args, " + pos + ", " + cpp_default(a) + "))";
        return "decode_" + a.type + "(arg_or(args, " + pos + ", json()))";
    }
    if (optional_value(a)) {
        if (a.type == "int") return "decode_optional_int(args, " + pos + ", " + name + ")";
        if (a.type == "ids") return "decode_optional_ids(args, " + pos + ", " + name + ")";
        // Other optional kinds: absent stays nullopt, present decodes as usual.
        return "arg_present(args, " + pos + ") ? " + cpp_type(a) + "(decode_" + a.type + "(args, " + pos + ", " + name +
               ", {})) : std::nullopt";
    }
    return "decode_" + a.type + "(args, " + pos + ", " + name + ", " + cpp_default(a) + ")";
}

std::string camel(const std::string& snake) {
    std::string out;
    bool up = false;
    for (char c : snake) {
        if (c == '_') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(c - 'a' + 'A') : c;
        up = false;
    }
    return out;
}

std::string ts_type(const Argument& a) {
    if (!a.ts_type.empty()) return a.ts_type;
    if (is_decoder(a)) return kDecoders.at(a.type).ts_type;
    if (a.type == "int" || a.type == "real") return "number";
    if (a.type == "text") return "string";
    if (a.type == "bool") return "boolean";
    if (a.type == "ids") return "number[]";
    return "unknown";
}

void write_file(const std::string& path, const std::string& text) {
    // Rewritten only when it changes, so that nothing that depends on it rebuilds needlessly.
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// What a handler returns: the record its row names, or json while it is listed as untyped.
std::string result_type(const Row& r, const records_gen::Records& records) {
    if (records.untyped.count(r.operation)) return "json";
    try {
        return records_gen::cpp_result_type(records, r.result);
    } catch (const std::exception& e) {
        throw Fault(r.line, e.what());
    }
}

// The call of a handler with its answer in JSON.
std::string answer(const Row& r, const records_gen::Records& records, const std::string& decoded) {
    std::string call = "ops::" + r.operation + "(core" + decoded + ")";
    return records.untyped.count(r.operation) ? call : "rec::answer(" + call + ")";
}

std::string header(const std::vector<Row>& rows, const records_gen::Records& records) {
    std::ostringstream h;
    h << "// Generated by op_gen from core/runtime/operations.manifest; do not edit.\n"
         "// The argument records and handlers of the built operations; each module defines the\n"
         "// handlers of its operations.\n"
         "#pragma once\n\n"
         "#include \"core/runtime/core.h\"\n"
         "#include \"core/runtime/records.h\"\n"
         "#include \"core/base/practice_enums.h\"\n"
         "#include \"core/base/review_enums.h\"\n\n"
         "#include <cstdint>\n#include <optional>\n#include <string>\n#include <vector>\n\n"
         "namespace core {\n\n"
         "// The operation table of the manifest, in its order.\n"
         "OperationTable operation_table();\n\n"
         "namespace ops {\nnamespace args {\n";
    std::set<std::string> done;
    for (const auto& r : rows) {
        if (r.pending || r.args.empty() || !done.insert(r.operation).second) continue;
        h << "struct " << r.operation << " {\n";
        for (const auto& a : r.args) h << "    " << cpp_type(a) << " " << a.name << ";\n";
        h << "};\n";
    }
    h << "}  // namespace args\n\n";
    done.clear();
    for (const auto& r : rows) {
        if (r.pending || !done.insert(r.operation).second) continue;
        h << result_type(r, records) << " " << r.operation << "(Core& core"
          << (r.args.empty() ? "" : ", const args::" + r.operation + "& args") << ");\n";
    }
    h << "\n}  // namespace ops\n}  // namespace core\n";
    return h.str();
}

std::string source(const std::vector<Row>& rows, const records_gen::Records& records) {
    std::ostringstream s;
    s << "// Generated by op_gen from core/runtime/operations.manifest; do not edit.\n"
         "#include \"core/runtime/handlers.h\"\n"
         "#include \"core/runtime/args.h\"\n"
         "#include \"core/runtime/decoders.h\"\n\n"
         "namespace core {\n\nnamespace {\n\n"
         "[[maybe_unused]] bool arg_present(const json& args, size_t i) {\n"
         "    return args.is_array() && i < args.size() && !args[i].is_null();\n}\n\n"
         "// An argument as it arrived, or its default when it was left out or null.\n"
         "[[maybe_unused]] json arg_or(const json& args, size_t i, const json& fallback) {\n"
         "    return arg_present(args, i) ? args[i] : fallback;\n}\n\n";
    std::set<std::string> done;
    for (const auto& r : rows) {
        if (r.pending || !done.insert(r.operation).second) continue;
        if (r.args.empty()) {
            s << "json run_" << r.operation << "(Core& core, const json&) { return " << answer(r, records, "")
              << "; }\n\n";
            continue;
        }
        s << "json run_" << r.operation << "(Core& core, const json& args) {\n"
          << "    ops::args::" << r.operation << " decoded;\n";
        for (size_t i = 0; i < r.args.size(); ++i)
            s << "    decoded." << r.args[i].name << " = " << decode_call(r.args[i], i) << ";\n";
        s << "    return " << answer(r, records, ", decoded") << ";\n}\n\n";
    }
    s << "constexpr OperationEntry kEntries[] = {\n";
    for (const auto& r : rows)
        s << "    {\"" << r.key << "\", \"" << r.operation << "\", "
          << (r.pending ? std::string("nullptr") : "&run_" + r.operation) << ", " << (r.uses_db ? "true" : "false")
          << "},\n";
    s << "};\n\n}  // namespace\n\nOperationTable operation_table() { return kEntries; }\n\n}  // namespace core\n";
    return s.str();
}

std::string typescript(const std::vector<Row>& rows) {
    static const std::set<std::string> builtin = {"Partial", "Record", "Array", "Readonly", "Pick", "Omit"};
    static const std::regex type_name(R"(\b[A-Z][A-Za-z0-9]*\b)");
    std::set<std::string> imports;
    auto collect = [&](const std::string& t) {
        for (std::sregex_iterator it(t.begin(), t.end(), type_name), end; it != end; ++it)
            if (!builtin.count(it->str())) imports.insert(it->str());
    };
    std::ostringstream body;
    for (const auto& r : rows) {
        // An argument is optional only when it and every one after it have a default.
        size_t first_optional = r.args.size();
        while (first_optional > 0 && r.args[first_optional - 1].has_default) --first_optional;
        body << "  " << r.key << ": { args: [";
        for (size_t i = 0; i < r.args.size(); ++i) {
            std::string t = ts_type(r.args[i]);
            if (r.args[i].has_default && r.args[i].default_value.is_null()) t += " | null";
            collect(t);
            body << (i ? ", " : "") << camel(r.args[i].name) << (i >= first_optional ? "?" : "") << ": " << t;
        }
        collect(r.result);
        body << "]; result: " << r.result << " };" << (r.pending ? " // not built yet" : "") << "\n";
    }
    std::ostringstream ts;
    ts << "// Generated by op_gen from core/runtime/operations.manifest; do not edit.\n";
    if (!imports.empty()) {
        ts << "import type {\n";
        for (const auto& name : imports) ts << "  " << name << ",\n";
        ts << "} from \"./types\";\n";
    }
    ts << "\n/** Operation keys the screens call, with their arguments and results. */\n"
          "export interface Operations {\n"
       << body.str()
       << "}\n\n"
          "export type OperationKey = keyof Operations;\n\n"
          "/** Every key, in the manifest's order. */\n"
          "export const operationKeys: readonly OperationKey[] = [\n";
    for (const auto& r : rows) ts << "  \"" << r.key << "\",\n";
    ts << "];\n";
    return ts.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: op_gen MANIFEST OUT_HEADER OUT_SOURCE OUT_TS RECORDS OUT_RECORDS_DIR\n";
        return 2;
    }
    records_gen::Records records;
    try {
        records = records_gen::read_records(argv[5]);
        const std::string dir = argv[6];
        write_file(dir + "/records.h", records_gen::records_header(records));
        write_file(dir + "/records.cpp", records_gen::records_source(records));
        write_file(dir + "/records.ts", records_gen::records_typescript(records));
        write_file(dir + "/records.json", records_gen::records_description(records));
    } catch (const std::exception& e) {
        std::cerr << argv[5] << ": " << e.what() << "\n";
        return 1;
    }
    try {
        auto rows = read_manifest(argv[1]);
        write_file(argv[2], header(rows, records));
        write_file(argv[3], source(rows, records));
        write_file(argv[4], typescript(rows));
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
