#pragma once
// The health report: the state of the database, the key-value store, the built-in resources
// and the settings, with a list of checks for the learner.

#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

// What the modules above the Store contribute to the report.
struct HealthInputs {
    std::int64_t word_count = 0;            // words in the study scope
    bool ecdict_available = false;          // the offline dictionary answered "apple"
    std::int64_t word_lists_available = 0;  // rows of the built-in catalogue
    std::int64_t local_storage_keys = 0;
    std::string damage;  // why the stored image could not be opened, or empty
};

json healthStatus(Store& store, const HealthInputs& in);

}  // namespace core
