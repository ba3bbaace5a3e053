#pragma once

#include <QByteArray>
#include <QString>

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
    void write(const QString& text);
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
    void noteBadCharacter(const QString& text, qsizetype i, bool control);

    QIODevice& m_device;
    QByteArray m_pending;
    QString m_badCharacter;
    QString m_badText;
    bool m_badIsControl = false;
    bool m_writeFailed = false;
};

} // namespace telematic
