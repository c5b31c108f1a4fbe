#pragma once
// The one error type of the core: its message is shown to the learner unchanged.

#include <stdexcept>
#include <string>

namespace core {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace core
