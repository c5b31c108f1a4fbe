/*
 * Finds a key's operation row by scanning the table in order; the first matching row wins, and
 * nullptr means no match.
 */
#include "core/runtime/op_table.h"

namespace core {

const OperationEntry* find_operation(OperationTable table, std::string_view key) {
    for (const auto& entry : table)
        if (entry.key == key) return &entry;
    return nullptr;
}

}  // namespace core
