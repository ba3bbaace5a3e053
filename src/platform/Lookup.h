#pragma once

#include <optional>
#include <utility>

namespace platform {

// What a read for one row gives: the row, nothing when no row matches, or the failure of the
// read itself, when the connection holds the error. A read that failed has not found that the
// row is missing: whoever asked must tell the two apart.
template <class T>
struct Lookup {
    bool failed = false;
    std::optional<T> found;

    static Lookup failure() { return {true, std::nullopt}; }
    static Lookup none() { return {false, std::nullopt}; }
    static Lookup of(T value) { return {false, std::move(value)}; }
};

} // namespace platform
