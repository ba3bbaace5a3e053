#include "TestSupport.h"

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }

namespace testsupport {

TempFolder::TempFolder() { m_dir.setAutoRemove(true); }

} // namespace testsupport
