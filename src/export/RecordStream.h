#pragma once

#include "export/Formatters.h"

#include <QString>
#include <QStringView>

#include <memory>

class QIODevice;

namespace telematic {

// The output of the telematic file: every text written goes to the device in ISO-8859-1, one
// byte per character, so a record of 1800 characters is 1800 bytes.
//
// Two kinds of character cannot stand in a field: one that ISO-8859-1 cannot hold (a euro
// sign, a curly quote, an emoji...) and a control character (a line end, a tab, a NUL pasted
// into a name), which would break the record frame: the only control characters of the file are
// the CR LF that `endLine` writes at the end of each record. Such a character is written as "?"
// to keep the frame, and the first one met is remembered together with the text it came in: a
// file holding one is not what the archives say, and the export must refuse it with a message
// that names the character. A write the device refuses (disk full, device not open for
// writing) is remembered too. Neither stops later writes; the caller checks `ok()`.
//
// The bytes of a record are handed to the device in one write when its line end is written
// (or on `flush`), not field by field.
class RecordStream {
public:
    explicit RecordStream(QIODevice& device) : m_device(device) {}
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // One field (or part of a record): no control characters.
    void write(QStringView text);
    // The same for a text of one byte per character (ISO-8859-1).
    void write(QLatin1StringView text);
    // A field fitted by a formatter, as its text would be written (and reported, should it
    // hold a character that cannot stand in the file).
    void write(const Module1::Fitted<QStringView>& field);
    // Room for `size` bytes that the caller fills itself, with characters checked beforehand to
    // stand in a field (the digits of a checked date or amount, a rate code, blanks): they are
    // not looked at again.
    char* checkedRoom(qsizetype size) { return extend(size); }
    // The CR LF that closes a record; the record then goes to the device.
    void endLine();
    // Hands what is pending (a record not closed yet) to the device.
    void flush();

    bool ok() const { return !hasBadCharacter() && !m_writeFailed; }

    bool hasBadCharacter() const { return !m_badCharacter.isEmpty(); }
    // The first character that cannot stand in a field (a pair of UTF-16 units for a
    // character beyond the first plane), empty when there was none.
    QString badCharacter() const { return m_badCharacter; }
    // Whether that character is a control character (else ISO-8859-1 cannot hold it).
    bool badCharacterIsControl() const { return m_badIsControl; }
    // The whole text (the field) in which that character was written.
    QString badCharacterText() const { return m_badText; }

    bool writeFailed() const { return m_writeFailed; }

private:
    // `size` more bytes at the end of the pending record, to be filled.
    char* extend(qsizetype size)
    {
        if (m_size + size > m_room)
            grow(size);
        char* at = m_pending.get() + m_size;
        m_size += size;
        return at;
    }
    void grow(qsizetype size);
    // Puts `text` into `bytes`, one per character; false when it holds a character that cannot
    // stand in a field, each put as "?": `firstBad` then tells the first one's position.
    static bool narrow(QStringView text, char* bytes, qsizetype& firstBad);
    void noteBadCharacter(const QString& text, qsizetype i, bool control);

    QIODevice& m_device;
    // The pending bytes: m_size of them, in room for m_room.
    std::unique_ptr<char[]> m_pending;
    qsizetype m_size = 0;
    qsizetype m_room = 0;
    QString m_badCharacter;
    QString m_badText;
    bool m_badIsControl = false;
    bool m_writeFailed = false;
};

} // namespace telematic
