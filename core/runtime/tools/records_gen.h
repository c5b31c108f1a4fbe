#pragma once
// records_gen: reads the records declaration (every record that crosses the operation table)
// and writes the C++ structs with their JSON conversion, the UI's TypeScript interfaces and a
// JSON description of the records for the answer check. op_gen calls it beside the manifest.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace records_gen {

// A field's or alias's type: a base type, a named enum or record, a list, a map from text
// keys, or a union of these (null among them makes the value nullable).
struct Type {
    enum class Kind { Int, Real, Text, Bool, Json, Null, Named, List, Map, Union } kind = Kind::Json;
    std::string name;                          // Named
    std::vector<std::shared_ptr<Type>> items;  // List and Map: one; Union: the alternatives
};

struct Field {
    int line = 0;
    std::string name;
    Type type;
    bool optional = false;  // may be absent from the record
    std::vector<std::string> doc;
};

struct Record {
    int line = 0;
    std::string name;
    std::vector<Field> fields;
    std::vector<std::string> doc;
};

struct Enum {
    int line = 0;
    std::string name;
    std::vector<std::string> values;
    std::vector<std::string> doc;
};

struct Alias {
    int line = 0;
    std::string name;
    Type type;
    std::vector<std::string> doc;
};

struct Records {
    std::vector<Enum> enums;
    std::vector<Record> records;
    std::vector<Alias> aliases;
    // Operations whose handlers still return untyped JSON.
    std::set<std::string> untyped;
    // Every declared name, to its kind: 'e' enum, 'r' record, 'a' alias.
    std::map<std::string, char> names;
};

// Reads and checks the declaration; throws std::runtime_error naming the line of a fault.
Records read_records(const std::string& path);

// The C++ type a handler returns for a manifest result (`X`, `X[]`, `X|null`, `A|B`,
// `boolean`, `string[]`); throws when the result names nothing declared.
std::string cpp_result_type(const Records& records, const std::string& result);

std::string records_header(const Records& records);
std::string records_source(const Records& records);
std::string records_typescript(const Records& records);
std::string records_description(const Records& records);

}  // namespace records_gen
