#include "export/RecordStream.h"

#include <QIODevice>

namespace telematic {

void RecordStream::write(const QString& text)
{
    m_bytes.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit <= 0xFF) {
            m_bytes[i] = static_cast<char>(unit);
            continue;
        }
        m_bytes[i] = '?';
        if (m_unencodable.isEmpty()) {
            const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate();
            m_unencodable = text.mid(i, pair ? 2 : 1);
            m_unencodableText = text;
        }
    }
    if (m_bytes.isEmpty())
        return;
    if (m_device.write(m_bytes) != m_bytes.size())
        m_writeFailed = true;
}

} // namespace telematic
