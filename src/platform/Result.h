#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

// Why a database read (or write) failed, taken from the connection at the moment it failed:
// the connection's next statement clears its error, this copy stays.
struct DatabaseFailure {
    QString path;          // the database file
    int code = 0;          // SQLite's primary result code
    int extendedCode = 0;  // and its extended code
    QString message;       // SQLite's message

    // SQLite found the file damaged, or no database at all.
    bool damagedOrNoDatabase() const;
    // A change a program stopped in the middle of writing, which only a connection that may
    // write can undo (its journal lies beside the file).
    bool changeLeftUnfinished() const;
};

// What a read that can fail gives: its value, or the failure of the read itself. "Nothing
// found" is a value (an empty optional for a read of one row, an empty list for a read of
// many), never a failure: whoever asks must tell the two apart, and is made to look.
//
//     platform::Result<std::optional<Taxpayer>> taxpayer = findTaxpayer(registry, code);
//     if (!taxpayer)
//         return tell(readFailureMessage(taxpayer.failure(), role));
//     if (!*taxpayer)
//         return tell(u"not there"_s);
//     use(**taxpayer);
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(DatabaseFailure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { assert(ok()); return std::get<0>(m_state); }
    T& value() & { assert(ok()); return std::get<0>(m_state); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const DatabaseFailure& failure() const { assert(!ok()); return std::get<1>(m_state); }

private:
    std::variant<T, DatabaseFailure> m_state;
};

} // namespace platform
