// records_gen: the records declaration read into its parts, and the files written from it.
//
// The declaration is line-based:
//   # comment                    ignored
//   /// text                     documents the enum, record, alias or field that follows
//   enum Name = a | b | ""       a named set of text values
//   type Name = TYPE             a name for a type (a list, a union of records)
//   record Name                  a record; its fields follow, indented, one a line:
//     field  TYPE                  present in every answer
//     field? TYPE                  may be absent
//   untyped operation ...        handlers that still return untyped JSON
// TYPE is int, real, text, bool, json, null, a declared name, T[] (a list), map<T> (an object
// with text keys) or alternatives A | B; `| null` makes a value nullable.

#include "core/runtime/tools/records_gen.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace records_gen {

namespace {

using nlohmann::ordered_json;

struct Fault : std::runtime_error {
    Fault(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Recursive descent over a type's text.
class TypeParser {
public:
    TypeParser(const std::string& text, int line) : text_(text), line_(line) {}

    Type parse() {
        Type t = alternatives();
        skip();
        if (pos_ != text_.size()) throw Fault(line_, "unexpected text in type: " + text_.substr(pos_));
        return t;
    }

private:
    void skip() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    bool take(const std::string& token) {
        skip();
        if (text_.compare(pos_, token.size(), token) != 0) return false;
        pos_ += token.size();
        return true;
    }
    Type alternatives() {
        std::vector<Type> alts{single()};
        while (take("|")) alts.push_back(single());
        if (alts.size() == 1) return alts[0];
        Type u;
        u.kind = Type::Kind::Union;
        for (auto& a : alts) u.items.push_back(std::make_shared<Type>(std::move(a)));
        return u;
    }
    Type single() {
        Type t;
        skip();
        if (take("(")) {
            t = alternatives();
            if (!take(")")) throw Fault(line_, "missing ) in type");
        } else if (take("map<")) {
            t.kind = Type::Kind::Map;
            t.items.push_back(std::make_shared<Type>(alternatives()));
            if (!take(">")) throw Fault(line_, "missing > in type");
        } else {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            std::string word = text_.substr(start, pos_ - start);
            if (word.empty()) throw Fault(line_, "a type is missing in: " + text_);
            static const std::map<std::string, Type::Kind> base = {
                {"int", Type::Kind::Int},   {"real", Type::Kind::Real}, {"text", Type::Kind::Text},
                {"bool", Type::Kind::Bool}, {"json", Type::Kind::Json}, {"null", Type::Kind::Null}};
            if (auto it = base.find(word); it != base.end()) {
                t.kind = it->second;
            } else {
                t.kind = Type::Kind::Named;
                t.name = word;
            }
        }
        while (take("[]")) {
            Type list;
            list.kind = Type::Kind::List;
            list.items.push_back(std::make_shared<Type>(std::move(t)));
            t = std::move(list);
        }
        return t;
    }

    const std::string& text_;
    int line_;
    size_t pos_ = 0;
};

void each_named(const Type& t, const std::function<void(const std::string&)>& f) {
    if (t.kind == Type::Kind::Named) f(t.name);
    for (const auto& i : t.items) each_named(*i, f);
}

bool is_nullable(const Type& t) {
    if (t.kind == Type::Kind::Null) return true;
    if (t.kind != Type::Kind::Union) return false;
    for (const auto& i : t.items)
        if (i->kind == Type::Kind::Null) return true;
    return false;
}

std::string pascal(const std::string& value) {
    if (value.empty()) return "Empty";
    std::string out;
    bool up = true;
    for (char c : value) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    if (std::isdigit(static_cast<unsigned char>(out[0]))) out = "V" + out;
    return out;
}

// The C++ type; `ns` qualifies the records' own names for code outside their namespace.
std::string cpp_type(const Type& t, const std::string& ns = "") {
    switch (t.kind) {
        case Type::Kind::Int:
            return "std::int64_t";
        case Type::Kind::Real:
            return ns + "Real";
        case Type::Kind::Text:
            return "std::string";
        case Type::Kind::Bool:
            return "bool";
        case Type::Kind::Json:
            return "json";
        case Type::Kind::Null:
            return "std::nullopt_t";
        case Type::Kind::Named:
            return ns + t.name;
        case Type::Kind::List:
            return "std::vector<" + cpp_type(*t.items[0], ns) + ">";
        case Type::Kind::Map:
            return ns + "Map<" + cpp_type(*t.items[0], ns) + ">";
        case Type::Kind::Union: {
            std::vector<std::string> alts;
            for (const auto& i : t.items)
                if (i->kind != Type::Kind::Null) alts.push_back(cpp_type(*i, ns));
            std::string inner = alts[0];
            if (alts.size() > 1) {
                inner = "std::variant<";
                for (size_t k = 0; k < alts.size(); ++k) inner += (k ? ", " : "") + alts[k];
                inner += ">";
            }
            return is_nullable(t) ? "std::optional<" + inner + ">" : inner;
        }
    }
    return "json";
}

std::string field_cpp_type(const Field& f) {
    std::string t = cpp_type(f.type);
    return f.optional ? "std::optional<" + t + ">" : t;
}

std::string field_initializer(const Records& rs, const Field& f) {
    if (f.optional || is_nullable(f.type)) return "";
    switch (f.type.kind) {
        case Type::Kind::Int:
            return " = 0";
        case Type::Kind::Bool:
            return " = false";
        case Type::Kind::Named:
            if (rs.names.at(f.type.name) == 'e') {
                for (const auto& e : rs.enums)
                    if (e.name == f.type.name) return " = " + e.name + "::" + pascal(e.values[0]);
            }
            return "";
        default:
            return "";
    }
}

std::string ts_type(const Type& t) {
    switch (t.kind) {
        case Type::Kind::Int:
        case Type::Kind::Real:
            return "number";
        case Type::Kind::Text:
            return "string";
        case Type::Kind::Bool:
            return "boolean";
        case Type::Kind::Json:
            return "unknown";
        case Type::Kind::Null:
            return "null";
        case Type::Kind::Named:
            return t.name;
        case Type::Kind::List: {
            std::string inner = ts_type(*t.items[0]);
            return t.items[0]->kind == Type::Kind::Union ? "(" + inner + ")[]" : inner + "[]";
        }
        case Type::Kind::Map:
            return "Record<string, " + ts_type(*t.items[0]) + ">";
        case Type::Kind::Union: {
            std::string out;
            for (size_t k = 0; k < t.items.size(); ++k) out += (k ? " | " : "") + ts_type(*t.items[k]);
            return out;
        }
    }
    return "unknown";
}

ordered_json describe(const Type& t) {
    switch (t.kind) {
        case Type::Kind::Int:
            return "int";
        case Type::Kind::Real:
            return "real";
        case Type::Kind::Text:
            return "text";
        case Type::Kind::Bool:
            return "bool";
        case Type::Kind::Json:
            return "json";
        case Type::Kind::Null:
            return "null";
        case Type::Kind::Named:
            return {{"ref", t.name}};
        case Type::Kind::List:
            return {{"list", describe(*t.items[0])}};
        case Type::Kind::Map:
            return {{"map", describe(*t.items[0])}};
        case Type::Kind::Union: {
            ordered_json alts = ordered_json::array();
            for (const auto& i : t.items) alts.push_back(describe(*i));
            return {{"union", alts}};
        }
    }
    return "json";
}

void ts_doc(std::ostringstream& out, const std::vector<std::string>& doc, const std::string& indent) {
    if (doc.empty()) return;
    if (doc.size() == 1) {
        out << indent << "/** " << doc[0] << " */\n";
        return;
    }
    out << indent << "/**\n";
    for (const auto& d : doc) out << indent << " * " << d << "\n";
    out << indent << " */\n";
}

// A record of scalar fields only (numbers, text, flags, enum values, nullable or not): one a
// query row can fill.
bool is_flat(const Records& rs, const Record& r) {
    auto scalar = [&](const Type& t) {
        switch (t.kind) {
            case Type::Kind::Int:
            case Type::Kind::Real:
            case Type::Kind::Text:
            case Type::Kind::Bool:
                return true;
            case Type::Kind::Named:
                return rs.names.at(t.name) == 'e';
            default:
                return false;
        }
    };
    for (const auto& f : r.fields) {
        bool ok = scalar(f.type);
        if (f.type.kind == Type::Kind::Union && f.type.items.size() == 2 && is_nullable(f.type))
            for (const auto& i : f.type.items)
                if (i->kind != Type::Kind::Null) ok = scalar(*i);
        if (!ok) return false;
    }
    return true;
}

// Records and aliases in an order where each comes after what it holds.
std::vector<std::string> definition_order(const Records& rs) {
    std::map<std::string, std::set<std::string>> deps;
    std::map<std::string, int> lines;
    for (const auto& r : rs.records) {
        lines[r.name] = r.line;
        for (const auto& f : r.fields)
            each_named(f.type, [&](const std::string& n) {
                if (rs.names.at(n) != 'e') deps[r.name].insert(n);
            });
    }
    for (const auto& a : rs.aliases) {
        lines[a.name] = a.line;
        each_named(a.type, [&](const std::string& n) {
            if (rs.names.at(n) != 'e') deps[a.name].insert(n);
        });
    }
    std::vector<std::string> order;
    std::map<std::string, int> state;  // 1 visiting, 2 done
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        if (state[n] == 2) return;
        if (state[n] == 1) throw Fault(lines[n], n + " holds itself");
        state[n] = 1;
        for (const auto& d : deps[n]) visit(d);
        state[n] = 2;
        order.push_back(n);
    };
    for (const auto& r : rs.records) visit(r.name);
    for (const auto& a : rs.aliases) visit(a.name);
    return order;
}

}  // namespace

Records read_records(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Records rs;
    std::vector<std::string> doc;
    Record* current = nullptr;
    std::vector<std::pair<int, const Type*>> uses;
    static const std::regex ident(R"(^[A-Z][A-Za-z0-9]*$)");
    static const std::regex field_form(R"(^([a-z][A-Za-z0-9_]*)(\?)?\s+(.+)$)");
    auto declare = [&](const std::string& name, char kind, int line) {
        if (!std::regex_match(name, ident)) throw Fault(line, "names are PascalCase identifiers: " + name);
        if (!rs.names.emplace(name, kind).second) throw Fault(line, name + " declared twice");
    };
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        std::string text = trim(raw);
        bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        if (text.empty() || (text[0] == '#')) continue;
        if (text.rfind("///", 0) == 0) {
            doc.push_back(trim(text.substr(3)));
            continue;
        }
        if (indented) {
            if (!current) throw Fault(line, "a field outside a record");
            std::smatch m;
            if (!std::regex_match(text, m, field_form)) throw Fault(line, "a field is `name[?] TYPE`: " + text);
            Field f;
            f.line = line;
            f.name = m[1];
            f.optional = m[2].matched;
            f.type = TypeParser(m[3], line).parse();
            f.doc = std::move(doc);
            doc.clear();
            for (const auto& o : current->fields)
                if (o.name == f.name) throw Fault(line, "field named twice: " + f.name);
            current->fields.push_back(std::move(f));
            continue;
        }
        current = nullptr;
        std::istringstream words(text);
        std::string head, name;
        words >> head >> name;
        if (head == "record") {
            declare(name, 'r', line);
            std::string rest;
            if (words >> rest) throw Fault(line, "a record line holds only its name");
            rs.records.push_back({line, name, {}, std::move(doc)});
            current = &rs.records.back();
        } else if (head == "enum" || head == "type") {
            std::string eq, rest;
            words >> eq;
            std::getline(words, rest);
            if (eq != "=") throw Fault(line, head + " " + name + " needs `= ...`");
            if (head == "enum") {
                declare(name, 'e', line);
                Enum e{line, name, {}, std::move(doc)};
                std::istringstream vs(rest);
                for (std::string v; std::getline(vs, v, '|');) {
                    v = trim(v);
                    if (v == "\"\"")
                        v.clear();
                    else if (v.empty() || v.find_first_of(" \"") != std::string::npos)
                        throw Fault(line, "enum values are words, or \"\" for the empty text");
                    for (const auto& o : e.values)
                        if (o == v) throw Fault(line, "enum value named twice: " + v);
                    e.values.push_back(v);
                }
                rs.enums.push_back(std::move(e));
            } else {
                declare(name, 'a', line);
                rs.aliases.push_back({line, name, TypeParser(rest, line).parse(), std::move(doc)});
            }
        } else if (head == "untyped") {
            for (std::string op = name; !op.empty(); op.clear(), words >> op)
                if (!rs.untyped.insert(op).second) throw Fault(line, "operation listed twice: " + op);
        } else {
            throw Fault(line, "a line starts with record, enum, type, untyped, ///, # or an indented field");
        }
        doc.clear();
    }
    // Every name a type uses is declared.
    auto check = [&](const Type& t, int line) {
        each_named(t, [&](const std::string& n) {
            if (!rs.names.count(n)) throw Fault(line, "unknown type " + n);
        });
    };
    for (auto& r : rs.records) {
        if (r.fields.empty()) throw Fault(r.line, "record " + r.name + " has no fields");
        for (const auto& f : r.fields) check(f.type, f.line);
    }
    for (const auto& a : rs.aliases) check(a.type, a.line);
    definition_order(rs);  // refuses a record that holds itself
    return rs;
}

std::string cpp_result_type(const Records& rs, const std::string& result) {
    // The manifest writes results in TypeScript's words.
    std::string text = std::regex_replace(result, std::regex(R"(\bboolean\b)"), "bool");
    text = std::regex_replace(text, std::regex(R"(\bstring\b)"), "text");
    text = std::regex_replace(text, std::regex(R"(\bnumber\b)"), "real");
    Type t = TypeParser(text, 0).parse();
    each_named(t, [&](const std::string& n) {
        if (!rs.names.count(n)) throw std::runtime_error("result " + result + " names no declared record: " + n);
    });
    return cpp_type(t, "rec::");
}

std::string records_header(const Records& rs) {
    std::ostringstream h;
    h << "// Generated by op_gen from core/runtime/records.decl; do not edit.\n"
         "// The records the operations answer, as plain structs, with their JSON form: fields in\n"
         "// the declared order, an optional field left out when empty.\n"
         "#pragma once\n\n"
         "#include \"core/base/json_rows.h\"\n\n"
         "#include <cstdint>\n#include <optional>\n#include <string>\n#include <string_view>\n"
         "#include <utility>\n#include <variant>\n#include <vector>\n\n"
         "namespace core::rec {\n\n"
         "// A number as the core computed it: a whole number stays a JSON integer, a real keeps its\n"
         "// real form (3.0 stays 3.0).\n"
         "class Real {\n"
         "public:\n"
         "    Real() = default;\n"
         "    Real(double v) : value_(v) {}\n"
         "    Real(std::int64_t v) : value_(v) {}\n"
         "    Real(int v) : value_(std::int64_t{v}) {}\n"
         "    double number() const {\n"
         "        return std::holds_alternative<double>(value_) ? std::get<double>(value_)\n"
         "                                                      : "
         "static_cast<double>(std::get<std::int64_t>(value_));\n"
         "    }\n"
         "    json to_json() const {\n"
         "        return std::holds_alternative<double>(value_) ? json(std::get<double>(value_))\n"
         "                                                      : json(std::get<std::int64_t>(value_));\n"
         "    }\n"
         "    void write_json(std::string& out) const {\n"
         "        if (std::holds_alternative<double>(value_))\n"
         "            append_json_number(out, std::get<double>(value_));\n"
         "        else\n"
         "            append_json_number(out, std::get<std::int64_t>(value_));\n"
         "    }\n\n"
         "private:\n"
         "    std::variant<std::int64_t, double> value_{std::int64_t{0}};\n"
         "};\n\n"
         "// An object with text keys, in insertion order.\n"
         "template <class T>\nusing Map = std::vector<std::pair<std::string, T>>;\n\n"
         "inline json to_json(std::int64_t v) { return v; }\n"
         "inline json to_json(bool v) { return v; }\n"
         "inline json to_json(const std::string& v) { return v; }\n"
         "inline json to_json(const Real& v) { return v.to_json(); }\n"
         "inline json to_json(const json& v) { return v; }\n"
         "// The same values written straight into JSON text, as the answers' serializer writes them.\n"
         "inline void write_json(std::string& out, std::int64_t v) { append_json_number(out, v); }\n"
         "inline void write_json(std::string& out, bool v) { out += v ? \"true\" : \"false\"; }\n"
         "inline void write_json(std::string& out, const std::string& v) { append_json_string(out, v); }\n"
         "inline void write_json(std::string& out, const Real& v) { v.write_json(out); }\n"
         "inline void write_json(std::string& out, const json& v) {\n"
         "    out += v.dump(-1, ' ', false, json::error_handler_t::replace);\n}\n"
         "template <class T>\nvoid write_json(std::string& out, const std::vector<T>& list);\n"
         "template <class T>\nvoid write_json(std::string& out, const std::vector<std::pair<std::string, T>>& map);\n"
         "template <class T>\nvoid write_json(std::string& out, const std::optional<T>& value);\n"
         "template <class... T>\nvoid write_json(std::string& out, const std::variant<T...>& value);\n\n"
         "template <class T>\njson to_json(const std::vector<T>& list);\n"
         "template <class T>\njson to_json(const std::vector<std::pair<std::string, T>>& map);\n"
         "template <class T>\njson to_json(const std::optional<T>& value);\n"
         "template <class... T>\njson to_json(const std::variant<T...>& value);\n\n";
    for (const auto& e : rs.enums) {
        for (const auto& d : e.doc) h << "// " << d << "\n";
        h << "enum class " << e.name << " {";
        for (size_t k = 0; k < e.values.size(); ++k) h << (k ? ", " : " ") << pascal(e.values[k]);
        h << " };\n"
          << "std::string_view to_text(" << e.name << " value);\n"
          << "// The value of a text; false when it is none of them.\n"
          << "bool from_text(std::string_view text, " << e.name << "& value);\n"
          << "inline json to_json(" << e.name << " value) { return std::string(to_text(value)); }\n"
          << "inline void write_json(std::string& out, " << e.name
          << " value) { append_json_string(out, to_text(value)); }\n\n";
    }
    for (const auto& name : definition_order(rs)) {
        if (rs.names.at(name) == 'a') {
            for (const auto& a : rs.aliases)
                if (a.name == name) {
                    for (const auto& d : a.doc) h << "// " << d << "\n";
                    h << "using " << name << " = " << cpp_type(a.type) << ";\n\n";
                }
            continue;
        }
        for (const auto& r : rs.records) {
            if (r.name != name) continue;
            for (const auto& d : r.doc) h << "// " << d << "\n";
            h << "struct " << r.name << " {\n";
            for (const auto& f : r.fields) {
                for (const auto& d : f.doc) h << "    // " << d << "\n";
                h << "    " << field_cpp_type(f) << " " << f.name << field_initializer(rs, f) << ";\n";
            }
            h << "};\njson to_json(const " << r.name << "& record);\n"
              << "void write_json(std::string& out, const " << r.name << "& record);\n";
            if (is_flat(rs, r))
                h << "// Fills the record from a query row holding its fields (others are ignored); throws\n"
                     "// core::Error naming a field that is missing or of another type.\n"
                     "void read_row(const json& row, "
                  << r.name << "& record);\n";
            h << "\n";
        }
    }
    h << "template <class T>\njson to_json(const std::vector<T>& list) {\n"
         "    json out = json::array();\n"
         "    for (const auto& item : list) out.push_back(to_json(item));\n"
         "    return out;\n}\n\n"
         "template <class T>\njson to_json(const std::vector<std::pair<std::string, T>>& map) {\n"
         "    json out = json::object();\n"
         "    for (const auto& [key, item] : map) out[key] = to_json(item);\n"
         "    return out;\n}\n\n"
         "template <class T>\njson to_json(const std::optional<T>& value) {\n"
         "    return value ? to_json(*value) : json(nullptr);\n}\n\n"
         "template <class... T>\njson to_json(const std::variant<T...>& value) {\n"
         "    return std::visit([](const auto& v) { return to_json(v); }, value);\n}\n\n"
         "template <class T>\nvoid write_json(std::string& out, const std::vector<T>& list) {\n"
         "    out += '[';\n"
         "    for (size_t i = 0; i < list.size(); ++i) {\n"
         "        if (i) out += ',';\n"
         "        write_json(out, list[i]);\n"
         "    }\n"
         "    out += ']';\n}\n\n"
         "template <class T>\nvoid write_json(std::string& out, const std::vector<std::pair<std::string, T>>& map) {\n"
         "    out += '{';\n"
         "    for (size_t i = 0; i < map.size(); ++i) {\n"
         "        if (i) out += ',';\n"
         "        append_json_string(out, map[i].first);\n"
         "        out += ':';\n"
         "        write_json(out, map[i].second);\n"
         "    }\n"
         "    out += '}';\n}\n\n"
         "template <class T>\nvoid write_json(std::string& out, const std::optional<T>& value) {\n"
         "    if (value)\n"
         "        write_json(out, *value);\n"
         "    else\n"
         "        out += \"null\";\n}\n\n"
         "template <class... T>\nvoid write_json(std::string& out, const std::variant<T...>& value) {\n"
         "    std::visit([&out](const auto& v) { write_json(out, v); }, value);\n}\n\n"
         "// An answer as ready JSON text, which the bridge sends as it is.\n"
         "template <class T>\njson answer(const T& value) {\n"
         "    std::string out;\n"
         "    write_json(out, value);\n"
         "    return raw_json(out);\n}\n\n"
         "}  // namespace core::rec\n";
    return h.str();
}

std::string records_source(const Records& rs) {
    std::ostringstream s;
    s << "// Generated by op_gen from core/runtime/records.decl; do not edit.\n"
         "#include \"core/runtime/records.h\"\n\n"
         "#include \"core/base/error.h\"\n\n"
         "#include <array>\n#include <type_traits>\n\n"
         "namespace core::rec {\n\n"
         "namespace {\n\n"
         "// One column of a query row into a field's type; false when it does not fit.\n"
         "// A whole number: an integer, or a real without a fraction within 64 bits.\n"
         "[[maybe_unused]] bool read_value(const json& v, std::int64_t& out) {\n"
         "    if (v.is_number_integer()) {\n"
         "        out = v.get<std::int64_t>();\n"
         "        return true;\n"
         "    }\n"
         "    if (!v.is_number_float()) return false;\n"
         "    const double d = v.get<double>();\n"
         "    if (!(d == static_cast<double>(static_cast<std::int64_t>(d)) && d > -9.2e18 && d < 9.2e18)) return "
         "false;\n"
         "    out = static_cast<std::int64_t>(d);\n"
         "    return true;\n}\n"
         "[[maybe_unused]] bool read_value(const json& v, Real& out) {\n"
         "    if (v.is_number_integer()) out = Real(v.get<std::int64_t>());\n"
         "    else if (v.is_number()) out = Real(v.get<double>());\n"
         "    else return false;\n"
         "    return true;\n}\n"
         "[[maybe_unused]] bool read_value(const json& v, std::string& out) {\n"
         "    if (!v.is_string()) return false;\n"
         "    out = v.get<std::string>();\n"
         "    return true;\n}\n"
         "[[maybe_unused]] bool read_value(const json& v, bool& out) {\n"
         "    if (v.is_boolean()) out = v.get<bool>();\n"
         "    else if (v.is_number_integer()) out = v.get<std::int64_t>() != 0;\n"
         "    else return false;\n"
         "    return true;\n}\n"
         "template <class E, class = std::enable_if_t<std::is_enum_v<E>>>\n"
         "bool read_value(const json& v, E& out) {\n"
         "    return v.is_string() && from_text(v.get_ref<const std::string&>(), out);\n}\n"
         "template <class T>\n"
         "bool read_value(const json& v, std::optional<T>& out) {\n"
         "    if (v.is_null()) {\n"
         "        out.reset();\n"
         "        return true;\n"
         "    }\n"
         "    T value{};\n"
         "    if (!read_value(v, value)) return false;\n"
         "    out = std::move(value);\n"
         "    return true;\n}\n\n"
         "template <class T>\n"
         "void read_field(const json& row, const char* field, T& out, const char* record) {\n"
         "    auto it = row.find(field);\n"
         "    if (it == row.end() || !read_value(*it, out))\n"
         "        throw Error(std::string(\"unreadable \") + field + \" of a \" + record + \" row\");\n}\n\n"
         "// A field that may be absent: a column the row lacks leaves it empty.\n"
         "template <class T>\n"
         "void read_absent_field(const json& row, const char* field, std::optional<T>& out, const char* record) {\n"
         "    if (!row.contains(field)) return out.reset();\n"
         "    T value{};\n"
         "    read_field(row, field, value, record);\n"
         "    out = std::move(value);\n}\n\n"
         "// A field's key, after a comma unless it is the first in the object begun at `start`.\n"
         "[[maybe_unused]] void write_key(std::string& out, size_t start, std::string_view key) {\n"
         "    if (out.size() > start + 1) out += ',';\n"
         "    append_json_string(out, key);\n"
         "    out += ':';\n}\n\n"
         "}  // namespace\n\n";
    for (const auto& e : rs.enums) {
        s << "namespace {\nconstexpr std::array<std::pair<" << e.name << ", std::string_view>, " << e.values.size()
          << "> k" << e.name << "Texts = {{\n";
        for (const auto& v : e.values) s << "    {" << e.name << "::" << pascal(v) << ", \"" << v << "\"},\n";
        s << "}};\n}  // namespace\n\n"
          << "std::string_view to_text(" << e.name << " value) {\n"
          << "    for (const auto& [v, text] : k" << e.name << "Texts)\n"
          << "        if (v == value) return text;\n"
          << "    return {};\n}\n\n"
          << "bool from_text(std::string_view text, " << e.name << "& value) {\n"
          << "    for (const auto& [v, t] : k" << e.name << "Texts)\n"
          << "        if (t == text) {\n"
          << "            value = v;\n"
          << "            return true;\n"
          << "        }\n"
          << "    return false;\n}\n\n";
    }
    for (const auto& r : rs.records) {
        s << "json to_json(const " << r.name << "& record) {\n    json out = json::object();\n";
        for (const auto& f : r.fields) {
            if (f.optional)
                s << "    if (record." << f.name << ") out[\"" << f.name << "\"] = to_json(*record." << f.name
                  << ");\n";
            else
                s << "    out[\"" << f.name << "\"] = to_json(record." << f.name << ");\n";
        }
        s << "    return out;\n}\n\n";
        // Text: a comma before every field but the first one written.
        s << "void write_json(std::string& out, const " << r.name << "& record) {\n"
          << "    const size_t start = out.size();\n"
          << "    out += '{';\n";
        for (const auto& f : r.fields) {
            const std::string indent = f.optional ? "        " : "    ";
            const std::string value = f.optional ? "*record." + f.name : "record." + f.name;
            if (f.optional) s << "    if (record." << f.name << ") {\n";
            s << indent << "write_key(out, start, \"" << f.name << "\");\n"
              << indent << "write_json(out, " << value << ");\n";
            if (f.optional) s << "    }\n";
        }
        s << "    out += '}';\n}\n\n";
        if (!is_flat(rs, r)) continue;
        s << "void read_row(const json& row, " << r.name << "& record) {\n";
        for (const auto& f : r.fields)
            s << "    read_" << (f.optional ? "absent_" : "") << "field(row, \"" << f.name << "\", record." << f.name
              << ", \"" << r.name << "\");\n";
        s << "}\n\n";
    }
    s << "}  // namespace core::rec\n";
    return s.str();
}

std::string records_typescript(const Records& rs) {
    std::ostringstream ts;
    ts << "// Generated by op_gen from core/runtime/records.decl; do not edit.\n"
          "// The records the core sends to the screens. Field names are the core's (snake_case).\n";
    // In the declaration's order: enums, then records and aliases as written.
    struct Item {
        int line;
        std::string text;
    };
    std::vector<Item> items;
    for (const auto& e : rs.enums) {
        std::ostringstream o;
        ts_doc(o, e.doc, "");
        o << "export type " << e.name << " =";
        for (size_t k = 0; k < e.values.size(); ++k) o << (k ? " |" : "") << " \"" << e.values[k] << "\"";
        o << ";\n";
        items.push_back({e.line, o.str()});
    }
    for (const auto& r : rs.records) {
        std::ostringstream o;
        ts_doc(o, r.doc, "");
        o << "export interface " << r.name << " {\n";
        for (const auto& f : r.fields) {
            ts_doc(o, f.doc, "  ");
            o << "  " << f.name << (f.optional ? "?" : "") << ": " << ts_type(f.type) << ";\n";
        }
        o << "}\n";
        items.push_back({r.line, o.str()});
    }
    for (const auto& a : rs.aliases) {
        std::ostringstream o;
        ts_doc(o, a.doc, "");
        o << "export type " << a.name << " = " << ts_type(a.type) << ";\n";
        items.push_back({a.line, o.str()});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.line < b.line; });
    for (const auto& i : items) ts << "\n" << i.text;
    return ts.str();
}

std::string records_description(const Records& rs) {
    ordered_json enums = ordered_json::object(), records = ordered_json::object(), aliases = ordered_json::object();
    for (const auto& e : rs.enums) enums[e.name] = e.values;
    for (const auto& r : rs.records) {
        ordered_json fields = ordered_json::array();
        for (const auto& f : r.fields)
            fields.push_back({{"name", f.name}, {"type", describe(f.type)}, {"optional", f.optional}});
        records[r.name] = fields;
    }
    for (const auto& a : rs.aliases) aliases[a.name] = describe(a.type);
    ordered_json out = {{"enums", enums}, {"records", records}, {"aliases", aliases}};
    return out.dump(1) + "\n";
}

}  // namespace records_gen
