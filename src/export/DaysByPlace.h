#pragma once

#include "export/RecordWriters.h"
#include "platform/Memory.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {
class Database;
}

namespace telematic {

// The day rows (the archive's Dettaglio) of the places an export writes, read in one pass and
// kept compactly: a small record per row and the row's texts as their UTF-8 bytes, side by
// side, in big blocks. Rows of other places are passed over as they are read.
//
// A place's rows come in the order "ORDER BY Data, ROWID" gives them: by the stored Data, rows
// of the same day in the order they were saved. They are grouped by the place id as read, so a
// place id stored as an integer in some rows and as a real without a fraction in others is one
// place, as SQL compares them. The archive has no index: the rows are read in the table's own order and put
// in order here, so no sort of the whole table is needed; only when a Data is not a plain text
// (a number, a blob, no value, letters beyond ASCII) is the sorting left to SQLite, which alone
// knows how it orders such values.
//
// A large table is read in two halves at once, the later rows on a second connection of its
// own, for reading only, on a thread of its own: the halves join in the table's order. Only where
// both connections see the same state of the file: while the archive's connection reads, in its
// read transaction, no other program can end a change of it (not so in write-ahead-log mode,
// where a file is read by one connection).
class DaysByPlace {
public:
    // Reads the rows of the places `placeIds` (as the archive's Luoghi gives them). False when
    // the table cannot be read: the connection holds the error; or when a row's place id is no
    // integer (a fraction, a text, a blob, a number beyond the 64-bit range), which the program
    // never writes and no reading may take for some place: `badPlaceId` holds it as stored.
    bool read(platform::Database& archive, std::span<const qint64> placeIds);
    const std::optional<QString>& badPlaceId() const { return m_badPlaceId; }

    // A day of a place that no month's communication holds.
    struct MisplacedDay {
        QDate Data;
        bool repeated = false;  // the day of the row before it again; else outside the month
    };
    // The first row of the place `idLuogo`, in date order, whose date lies outside `first` to
    // `last` (days of one month) or is the date of an earlier row of the place. Rows without a
    // date the file can carry are left to the day check (checkDay).
    std::optional<MisplacedDay> misplacedDay(qint64 idLuogo, const QDate& first, const QDate& last) const;

    // The rows of the place `idLuogo`, none for a place not read. Their texts are the ones
    // stored; they, and the span, are valid until the next call.
    std::span<const DayRow> of(qint64 idLuogo);

    // How many rows are kept.
    size_t size() const { return m_count; }

private:
    // A row as kept: this record, then its texts (Data, then the seven amounts: each a length
    // and its bytes).
    struct Row {
        QDate Data;
        quint32 place;  // the index of its place
        quint32 size : 31;  // of its texts, in bytes
        quint32 Assenza : 1;

        const char* texts() const;
        // The bytes a row of texts of `size` bytes takes, up to where the next row may begin.
        static size_t footprint(size_t size);
    };
    struct Block {
        platform::BigBlock bytes;
        size_t size;
        size_t used;
    };
    enum class Reading { Done, Failed, NeedsSqlOrder, BadPlaceId };
    // The rows one connection read, in the table's order.
    struct Part {
        std::vector<Block> blocks;
        size_t count = 0;
        std::optional<QString> badPlaceId;
        // Room for `size` bytes at the end of the last block; `giveBack` returns what it did not
        // need.
        char* room(size_t size);
        void giveBack(size_t size) { blocks.back().used -= size; }
    };

    // The rows in the table's order, in one part or, for a large table, two.
    Reading readInTableOrder(platform::Database& archive, std::vector<Part>& parts) const;
    // Where a large table is cut in two halves (the last ROWID of the first), or nothing.
    static std::optional<qint64> halfway(platform::Database& archive);
    Reading collect(std::optional<platform::RowReader> rows, Part& part, bool sqlOrder) const;
    void putInOrder(bool sqlOrder);

    std::unordered_map<qint64, quint32> m_placeOf;
    std::optional<QString> m_badPlaceId;
    // The rows as read, one after the other.
    std::vector<Block> m_blocks;
    size_t m_count = 0;
    // The rows, place by place; place i's run begins at m_starts[i].
    platform::BigBlock m_orderBlock;
    std::span<const Row*> m_order;
    std::vector<size_t> m_starts;
    // The rows handed out by `of`, their texts in m_units.
    std::vector<DayRow> m_days;
    std::vector<char16_t> m_units;
};

} // namespace telematic
