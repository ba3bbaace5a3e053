#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

// Readable values in GoogleTest failure messages.
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
void PrintTo(const QRect& rect, std::ostream* os);

namespace testsupport {

// A fresh temporary folder for one test; removed with the object.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
