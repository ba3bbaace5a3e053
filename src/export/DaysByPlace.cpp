#include "export/DaysByPlace.h"

#include "export/ExportChecks.h"

#include "platform/Database.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace telematic {

namespace {

// The texts of a row: Data, then the amounts in DayRow's order.
constexpr size_t kTexts = 1 + kAmountColumnCount;

bool isAscii(QByteArrayView bytes)
{
    unsigned char all = 0;
    for (const char c : bytes)
        all |= static_cast<unsigned char>(c);
    return all < 0x80;
}

// A length, in as many bytes as it needs, seven bits in each (the last without the high bit).
char* putLength(char* out, size_t length)
{
    while (length >= 0x80) {
        *out++ = static_cast<char>(0x80 | (length & 0x7F));
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return out;
}

constexpr size_t kMaxLengthBytes = 10;

QByteArrayView takeText(const char*& in)
{
    size_t length = 0;
    int shift = 0;
    unsigned char byte;
    do {
        byte = static_cast<unsigned char>(*in++);
        length |= static_cast<size_t>(byte & 0x7F) << shift;
        shift += 7;
    } while (byte & 0x80);
    const QByteArrayView text(in, static_cast<qsizetype>(length));
    in += length;
    return text;
}

// How SQLite orders two texts of the same column: byte by byte, then the shorter first.
bool before(QByteArrayView a, QByteArrayView b)
{
    const int order = std::memcmp(a.data(), b.data(), static_cast<size_t>(std::min(a.size(), b.size())));
    return order != 0 ? order < 0 : a.size() < b.size();
}

} // namespace

// A row's texts follow its record, in the same block.
const char* DaysByPlace::Row::texts() const { return reinterpret_cast<const char*>(this + 1); }

size_t DaysByPlace::Row::footprint(size_t size)
{
    const size_t bytes = sizeof(Row) + size;
    return (bytes + alignof(Row) - 1) / alignof(Row) * alignof(Row);
}

char* DaysByPlace::Part::room(size_t size)
{
    if (blocks.empty() || size > blocks.back().size - blocks.back().used) {
        // A row larger than a block gets a block of its own.
        const size_t block = std::max(size, platform::kBigBlockSize);
        blocks.push_back({platform::bigBlock(block), block, 0});
    }
    Block& last = blocks.back();
    char* at = last.bytes.get() + last.used;
    last.used += size;
    return at;
}

bool DaysByPlace::read(platform::Database& archive, std::span<const qint64> placeIds)
{
    m_placeOf.clear();
    m_badPlaceId.reset();
    for (const qint64 id : placeIds)
        m_placeOf.try_emplace(id, static_cast<quint32>(m_placeOf.size()));
    // The table's own order first; SQLite's sort only when a Data asks for it.
    std::vector<Part> parts;
    Reading reading = readInTableOrder(archive, parts);
    const bool sqlOrder = reading == Reading::NeedsSqlOrder;
    if (sqlOrder) {
        parts.clear();
        parts.resize(1);
        reading = collect(archive.read(u"SELECT * FROM Dettaglio ORDER BY Data, ROWID"_s), parts[0], true);
    }
    // The first bad place id in the table's order.
    for (Part& part : parts) {
        if (part.badPlaceId) {
            m_badPlaceId = std::move(part.badPlaceId);
            return false;
        }
    }
    if (reading != Reading::Done)
        return false;
    m_blocks.clear();
    m_count = 0;
    for (Part& part : parts) {
        std::move(part.blocks.begin(), part.blocks.end(), std::back_inserter(m_blocks));
        m_count += part.count;
    }
    putInOrder(sqlOrder);
    return true;
}

std::optional<qint64> DaysByPlace::halfway(platform::Database& archive)
{
    // Below this many rows, a second connection and thread would cost more than they save.
    constexpr qint64 kRowsForTwoHalves = 20000;
    auto mode = archive.read(u"PRAGMA journal_mode"_s);
    if (!mode || !mode->next() || mode->text(0).compare(u"wal"_s, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    auto span = archive.read(u"SELECT min(ROWID), max(ROWID) FROM Dettaglio"_s);
    if (!span || !span->next() || span->isNull(0))
        return std::nullopt;
    const qint64 first = span->integer(0);
    const qint64 last = span->integer(1);
    if (last - first < kRowsForTwoHalves)
        return std::nullopt;
    return first + (last - first) / 2;
}

DaysByPlace::Reading DaysByPlace::readInTableOrder(platform::Database& archive, std::vector<Part>& parts) const
{
    // "ORDER BY ROWID" is the table's own order, which SQLite reads without sorting.
    const auto inOneReading = [&] {
        parts.clear();
        parts.resize(1);
        return collect(archive.read(u"SELECT * FROM Dettaglio ORDER BY ROWID"_s), parts[0], false);
    };
    const std::optional<qint64> split = halfway(archive);
    platform::Database later(archive.databaseFile());
    if (!split || !later.connectReadOnly() || !later.execute(u"BEGIN"_s))
        return inOneReading();
    later.execute(u"PRAGMA cache_size = -256"_s);
    parts.resize(2);
    Reading second = Reading::Failed;
    std::thread reader;
    try {
        reader = std::thread([&] {
            second = collect(later.read(u"SELECT * FROM Dettaglio WHERE ROWID > ? ORDER BY ROWID"_s, {*split}),
                             parts[1], false);
        });
    } catch (const std::system_error&) {
        return inOneReading();  // no thread to be had
    }
    const Reading first =
        collect(archive.read(u"SELECT * FROM Dettaglio WHERE ROWID <= ? ORDER BY ROWID"_s, {*split}), parts[0], false);
    reader.join();
    // What the first half met comes first in the table's order, as one reading would meet it.
    return first != Reading::Done ? first : second;
}

DaysByPlace::Reading DaysByPlace::collect(std::optional<platform::RowReader> rows, Part& part, bool sqlOrder) const
{
    if (!rows)
        return Reading::Failed;
    const int idColumn = rows->column(u"idLuogo");
    const int dataColumn = rows->column(u"Data");
    const int assenzaColumn = rows->column(u"Assenza");
    std::array<int, kAmountColumnCount> amountAt;
    std::array<bool, kAmountColumnCount> noNumbers;
    for (size_t i = 0; i < amountAt.size(); ++i) {
        amountAt[i] = rows->column(amountColumns()[i].name);
        noNumbers[i] = amountAt[i] >= 0 && rows->holdsNoNumbers(amountAt[i]);
    }

    if (!sqlOrder && dataColumn < 0)
        return Reading::NeedsSqlOrder;

    // The rows of a place mostly follow each other: the last place found is tried first.
    qint64 lastId = 0;
    quint32 lastPlace = 0;
    bool haveLast = false;
    std::array<QByteArrayView, kTexts> texts;
    std::array<QByteArray, kTexts> converted;  // texts SQLite does not hold as they are read
    while (rows->next()) {
        const std::optional<qint64> id = idColumn < 0 ? 0 : rows->checkedInteger(idColumn);
        if (!id) {
            part.badPlaceId = rows->text(idColumn);
            return Reading::BadPlaceId;
        }
        const qint64 idLuogo = *id;
        if (!haveLast || idLuogo != lastId) {
            const auto found = m_placeOf.find(idLuogo);
            if (found == m_placeOf.cend())
                continue;
            lastId = idLuogo;
            lastPlace = found->second;
            haveLast = true;
        }

        // A text or no value is read as its bytes; anything else as the text a RecordSet shows.
        // Each value's storage class is asked before it is read, which may convert it.
        const auto textOf = [&](int column, size_t i) {
            if (column < 0)
                texts[i] = {};
            else if (rows->isText(column) || rows->isNull(column))
                texts[i] = rows->utf8(column);
            else
                texts[i] = converted[i] = rows->text(column).toUtf8();
        };
        if (sqlOrder) {
            textOf(dataColumn, 0);
        } else {
            // Only a Data of plain text is put in order here: any other, SQLite sorts.
            if (!rows->isText(dataColumn))
                return Reading::NeedsSqlOrder;
            texts[0] = rows->utf8(dataColumn);
            if (!isAscii(texts[0]))
                return Reading::NeedsSqlOrder;
        }
        // A column declared as a text (as the archive's amounts are) holds no number to ask
        // about: a text, a blob or no value reads as its bytes.
        for (size_t i = 0; i < amountAt.size(); ++i) {
            if (noNumbers[i])
                texts[i + 1] = rows->utf8(amountAt[i]);
            else
                textOf(amountAt[i], i + 1);
        }

        size_t size = 0;
        for (const QByteArrayView text : texts)
            size += kMaxLengthBytes + static_cast<size_t>(text.size());
        const size_t reserved = Row::footprint(size);
        Row* const row = new (part.room(reserved)) Row;
        char* const start = reinterpret_cast<char*>(row + 1);
        char* out = start;
        for (const QByteArrayView text : texts) {
            out = putLength(out, static_cast<size_t>(text.size()));
            if (!text.isEmpty())
                std::memcpy(out, text.data(), static_cast<size_t>(text.size()));
            out += text.size();
        }
        // What the length prefixes did not need is handed back.
        part.giveBack(reserved - Row::footprint(static_cast<size_t>(out - start)));

        row->size = static_cast<quint32>(out - start);
        row->place = lastPlace;
        if (const std::optional<QDate> day = storedDay(texts[0]))
            row->Data = *day;
        else
            row->Data = dataColumn >= 0 ? rows->date(dataColumn) : QDate();
        // Whatever the value's storage class, it reads as "True" only when its text is that.
        row->Assenza = assenzaColumn >= 0 && rows->utf8(assenzaColumn) == "True";
        ++part.count;
    }
    if (rows->failed())
        return Reading::Failed;
    return Reading::Done;
}

void DaysByPlace::putInOrder(bool sqlOrder)
{
    const auto forEachRow = [this](auto&& use) {
        for (const Block& block : m_blocks)
            for (size_t at = 0; at < block.used;) {
                const Row* row = reinterpret_cast<const Row*>(block.bytes.get() + at);
                use(row);
                at += Row::footprint(row->size);
            }
    };
    // Grouped by place, keeping the order read within each (a counting sort).
    m_starts.assign(m_placeOf.size() + 1, 0);
    forEachRow([this](const Row* row) { ++m_starts[row->place + 1]; });
    for (size_t i = 1; i < m_starts.size(); ++i)
        m_starts[i] += m_starts[i - 1];
    m_orderBlock = platform::bigBlock(std::max<size_t>(m_count, 1) * sizeof(const Row*));
    m_order = std::span(reinterpret_cast<const Row**>(m_orderBlock.get()), m_count);
    std::vector<size_t> next(m_starts.begin(), m_starts.end() - 1);
    forEachRow([&](const Row* row) { m_order[next[row->place]++] = row; });
    if (sqlOrder)
        return;

    // Then each place's rows by Data, as read in the table's order: rows of the same day stay
    // in the order they were saved. A place's rows are mostly in order already.
    const auto dataOf = [](const Row* row) {
        const char* texts = row->texts();
        return takeText(texts);
    };
    const auto earlier = [&](const Row* a, const Row* b) { return before(dataOf(a), dataOf(b)); };
    for (size_t place = 0; place + 1 < m_starts.size(); ++place) {
        const auto first = m_order.begin() + static_cast<std::ptrdiff_t>(m_starts[place]);
        const auto last = m_order.begin() + static_cast<std::ptrdiff_t>(m_starts[place + 1]);
        if (!std::is_sorted(first, last, earlier))
            std::stable_sort(first, last, earlier);
    }
}

std::optional<DaysByPlace::MisplacedDay> DaysByPlace::misplacedDay(qint64 idLuogo, const QDate& first,
                                                                   const QDate& last) const
{
    const auto found = m_placeOf.find(idLuogo);
    if (found == m_placeOf.end() || m_starts.empty())
        return std::nullopt;
    const quint32 place = found->second;
    // The days of the month met so far, one bit each: a month has at most 31.
    quint32 met = 0;
    for (size_t i = m_starts[place]; i < m_starts[place + 1]; ++i) {
        const QDate day = m_order[i]->Data;
        if (!isWritableDate(day))
            continue;
        if (day < first || day > last)
            return MisplacedDay{day, false};
        const quint32 bit = 1u << (day.day() - 1);
        if (met & bit)
            return MisplacedDay{day, true};
        met |= bit;
    }
    return std::nullopt;
}

std::span<const DayRow> DaysByPlace::of(qint64 idLuogo)
{
    const auto found = m_placeOf.find(idLuogo);
    if (found == m_placeOf.end() || m_starts.empty())
        return {};
    const quint32 place = found->second;
    const std::span<const Row* const> rows(m_order.data() + m_starts[place],
                                           m_starts[place + 1] - m_starts[place]);

    // Room for every Data text of the place first (a UTF-8 text never has more UTF-16 units
    // than bytes), so that the texts handed out never move.
    size_t units = 0;
    for (const Row* row : rows)
        units += row->size;
    m_units.resize(units);
    m_days.clear();
    m_days.reserve(rows.size());

    char16_t* out = m_units.data();
    const auto textOf = [&out](QByteArrayView utf8) {
        char16_t* const start = out;
        unsigned char bytes = 0;
        for (const char c : utf8) {
            bytes |= static_cast<unsigned char>(c);
            *out++ = static_cast<unsigned char>(c);
        }
        if (bytes >= 0x80) {  // beyond ASCII: decoded properly
            const QString text = QString::fromUtf8(utf8);
            out = std::copy_n(text.utf16(), text.size(), start);
        }
        return QString::fromRawData(reinterpret_cast<const QChar*>(start), out - start);
    };
    const auto bytesOf = [](QByteArrayView utf8) {
        return QByteArray::fromRawData(utf8.data(), utf8.size());
    };
    for (const Row* row : rows) {
        const char* in = row->texts();
        // In DayRow's order, which is the order of the texts.
        m_days.push_back(DayRow{idLuogo, row->Data, textOf(takeText(in)), row->Assenza != 0,
                                bytesOf(takeText(in)), bytesOf(takeText(in)), bytesOf(takeText(in)),
                                bytesOf(takeText(in)), bytesOf(takeText(in)), bytesOf(takeText(in)),
                                bytesOf(takeText(in))});
    }
    return m_days;
}

} // namespace telematic
