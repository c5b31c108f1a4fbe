#pragma once
// The Operation table: every screen reaches the core by key. The table (key -> operation
// name) is data; modules register a handler per operation name, and the registry refuses a
// duplicate name or a name the table does not know at start-up.

#include "core/store/store.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace core {

class Core;

using Handler = std::function<json(Core&, const json& args)>;

struct OpEntry {
    const char* key;
    const char* operation;
};

// Every key of the table, in the table's order.
const std::vector<OpEntry>& op_entries();

class OpRegistry {
public:
    // `uses_db`: the operation awaits the Store's opening before it runs.
    void add(const std::string& operation, Handler handler, bool uses_db = true);

    struct Bound {
        Handler handler;
        bool uses_db = true;
    };
    // nullptr when the operation has no handler yet.
    const Bound* find(const std::string& operation) const;

private:
    std::map<std::string, Bound> handlers_;
};

// Operation name of a key; nullptr when the key is not in the table.
const char* operation_of(std::string_view key);

}  // namespace core
