#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace telematic {

// The output of the telematic file: every text written goes to the device in ISO-8859-1, one
// byte per character, so a record of 1800 characters is 1800 bytes.
//
// A character that ISO-8859-1 cannot hold (a euro sign, a curly quote, an emoji...) is written
// as "?" to keep the record frame, and the first one met is remembered together with the text
// it came in: a file holding one is not what the registries say, and the export must refuse it
// with a message that names the character. A write the device refuses (disk full, device not
// open for writing) is remembered too. Neither stops later writes; the caller checks `ok()`
// once the file is written.
class RecordStream {
public:
    explicit RecordStream(QIODevice& device) : m_device(device) {}
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    void write(const QString& text);

    bool ok() const { return !hasUnencodable() && !m_writeFailed; }

    bool hasUnencodable() const { return !m_unencodable.isEmpty(); }
    // The first character that ISO-8859-1 cannot hold (a pair of UTF-16 units for a character
    // beyond the first plane), empty when there was none.
    QString firstUnencodable() const { return m_unencodable; }
    // The whole text (the field) in which that character was written.
    QString unencodableText() const { return m_unencodableText; }

    bool writeFailed() const { return m_writeFailed; }

private:
    QIODevice& m_device;
    QByteArray m_bytes;
    QString m_unencodable;
    QString m_unencodableText;
    bool m_writeFailed = false;
};

} // namespace telematic
