#include "export/RecordStream.h"

#include <QIODevice>

namespace telematic {

namespace {

// C0 controls, DEL and the C1 controls that ISO-8859-1 would also carry as bytes 0x80-0x9F.
bool isControl(char16_t unit) { return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F); }

} // namespace

void RecordStream::write(const QString& text)
{
    const qsizetype start = m_pending.size();
    m_pending.resize(start + text.size());
    char* bytes = m_pending.data() + start;
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit <= 0xFF && !isControl(unit)) {
            bytes[i] = static_cast<char>(unit);
            continue;
        }
        bytes[i] = '?';
        if (m_badCharacter.isEmpty())
            noteBadCharacter(text, i, unit <= 0xFF);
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
    m_pending.append("\r\n", 2);
    flush();
}

void RecordStream::flush()
{
    if (m_pending.isEmpty())
        return;
    if (m_device.write(m_pending) != m_pending.size())
        m_writeFailed = true;
    m_pending.resize(0);  // keeps its room for the next record
}

} // namespace telematic
