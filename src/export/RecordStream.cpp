#include "export/RecordStream.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace telematic {

namespace {

// C0 controls, DEL and the C1 controls that ISO-8859-1 would also carry as bytes 0x80-0x9F.
bool isControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

// Whether any of eight bytes is a control character: with its high bit dropped a control
// character is below 0x20, or is DEL (0x7F, which 0xFF also gives).
bool hasControlIn(quint64 word)
{
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 highs = 0x8080808080808080;
    const quint64 low = word & ~highs;
    const quint64 below20 = (low - 0x20 * ones) & ~low & highs;
    const quint64 notDel = low ^ (0x7F * ones);
    const quint64 del = (notDel - ones) & ~notDel & highs;
    if (!(below20 | del))
        return false;
    // A rare second look, byte by byte: 0xFF is no control character.
    for (int i = 0; i < 8; ++i)
        if (isControl(static_cast<unsigned char>(word >> (8 * i))))
            return true;
    return false;
}

bool hasControl(const char* bytes, qsizetype size)
{
    if (size < 8) {
        for (qsizetype i = 0; i < size; ++i)
            if (isControl(static_cast<unsigned char>(bytes[i])))
                return true;
        return false;
    }
    // Eight bytes at a time, the last eight overlapping those before them.
    quint64 word;
    for (qsizetype i = 0; i + 8 < size; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (hasControlIn(word))
            return true;
    }
    std::memcpy(&word, bytes + size - 8, 8);
    return hasControlIn(word);
}

} // namespace

void RecordStream::grow(qsizetype size)
{
    m_room = std::max(2 * m_room, m_size + size);
    auto bigger = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(m_room));
    if (m_size > 0)
        std::memcpy(bigger.get(), m_pending.get(), static_cast<size_t>(m_size));
    m_pending = std::move(bigger);
}

bool RecordStream::narrow(QStringView text, char* bytes, qsizetype& firstBad)
{
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    // Nearly every field is printable ASCII (from the space to the tilde): its lowest and highest
    // characters tell, in a pass the compiler does several characters at a time.
    char16_t lowest = 0xFFFF;
    char16_t highest = 0;
    for (qsizetype i = 0; i < size; ++i) {
        lowest = std::min(lowest, units[i]);
        highest = std::max(highest, units[i]);
    }
    if (size == 0 || (lowest >= 0x20 && highest <= 0x7E)) {
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(units[i]);
        return true;
    }
    firstBad = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (unit <= 0xFF && !isControl(unit)) {
            bytes[i] = static_cast<char>(unit);
            continue;
        }
        bytes[i] = '?';
        if (firstBad < 0)
            firstBad = i;
    }
    return firstBad < 0;
}

void RecordStream::write(QStringView text)
{
    qsizetype bad = -1;
    if (!narrow(text, extend(text.size()), bad) && m_badCharacter.isEmpty()) {
        const char16_t unit = text.utf16()[bad];
        noteBadCharacter(text.toString(), bad, unit <= 0xFF);
    }
}

// ISO-8859-1 holds every byte: only a control character cannot stand in a field.
void RecordStream::write(QLatin1StringView text)
{
    char* out = extend(text.size());
    std::copy_n(text.data(), text.size(), out);
    if (!hasControl(out, text.size()))
        return;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isControl(static_cast<unsigned char>(out[i])))
            continue;
        out[i] = '?';
        if (m_badCharacter.isEmpty())
            noteBadCharacter(QString(text), i, true);
    }
}

void RecordStream::write(const Module1::Fitted<QStringView>& field)
{
    // The fill characters (spaces or zeros) can always stand in a field.
    char* bytes = extend(field.size());
    std::memset(bytes, field.fill, static_cast<size_t>(field.before));
    bytes += field.before;
    qsizetype bad = -1;
    const bool clean = narrow(field.text, bytes, bad);
    std::memset(bytes + field.text.size(), field.fill, static_cast<size_t>(field.after));
    if (!clean && m_badCharacter.isEmpty()) {
        const char16_t unit = field.text.utf16()[bad];
        noteBadCharacter(field.toString(), field.before + bad, unit <= 0xFF);
    }
}

void RecordStream::noteBadCharacter(const QString& text, qsizetype i, bool control)
{
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
        && text.at(i + 1).isLowSurrogate();
    m_badCharacter = text.mid(i, pair ? 2 : 1);
    m_badText = text;
    m_badIsControl = control;
}

void RecordStream::endLine()
{
    std::memcpy(extend(2), "\r\n", 2);
    flush();
}

void RecordStream::flush()
{
    if (m_size == 0)
        return;
    if (m_device.write(m_pending.get(), m_size) != m_size)
        m_writeFailed = true;
    m_size = 0;  // the room stays for the next record
}

} // namespace telematic
