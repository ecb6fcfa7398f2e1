#pragma once

#include "fs/Errors.h"

#include <string>

namespace ks::test {

// The message of the I/O error that `action` raises, or "" when it raises none.
template <typename Action> std::string IoErrorOf(Action action)
{
    try {
        action();
    } catch (const fs::EInOutError& error) {
        return error.what();
    }
    return "";
}

} // namespace ks::test
