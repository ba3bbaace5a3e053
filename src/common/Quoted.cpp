/*
 * Builds how a value appears in a message. Control characters become "¶", and a value longer than
 * kQuotedLength is cut on a whole character and followed by "…". quoted also adds guillemets and
 * the full length, written in Italian number format.
 */
#include "common/Quoted.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace texts {

namespace {

bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

// The first kQuotedLength characters, never half of a character written as two UTF-16 units.
QString beginning(const QString& value)
{
    qsizetype length = kQuotedLength;
    // If unit 40 is a high surrogate, cutting there would split the pair, so only 39 units are
    // kept.
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

QString visible(QString text)
{
    for (QChar& c : text)
        if (isControl(c))
            c = u'¶';
    return text;
}

} // namespace

QString shortened(const QString& value)
{
    if (value.size() <= kQuotedLength)
        return visible(value);
    return visible(beginning(value)) + u'…';
}

QString quoted(const QString& value)
{
    if (value.size() <= kQuotedLength)
        return u'«' + visible(value) + u'»';
    const QString shown = beginning(value);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // shown.size() may be 39 after a surrogate was dropped, so the count matches what is
    // displayed.
    return u"«%1…» (i primi %2 di %3 caratteri)"_s.arg(visible(shown), QString::number(shown.size()),
                                                        italian.toString(value.size()));
}

} // namespace texts
