#pragma once
// The Operation table's shape: every screen reaches the core by key. The rows themselves are
// generated from the operation manifest (core/runtime/operations.manifest) by the layer above the
// modules; this layer only knows how to look a key up.

#include "core/store/store.h"

#include <span>
#include <string_view>

namespace core {

class Core;

// Decodes the positional JSON arguments and runs the operation.
using OperationHandler = json (*)(Core& core, const json& args);

struct OperationEntry {
    std::string_view key;
    std::string_view operation;
    // nullptr: the operation is not built yet, and a call answers "operation not available yet".
    OperationHandler handler;
    // The operation awaits the Store's opening before it runs.
    bool uses_db;
};

using OperationTable = std::span<const OperationEntry>;

// The row of a key; nullptr when the key is not in the table.
const OperationEntry* find_operation(OperationTable table, std::string_view key);

}  // namespace core
