/*
 * Checks texts::quoted and texts::shortened together. Values of up to forty characters come back
 * whole, with newlines and tabs shown as ¶. Longer values keep their first forty characters plus
 * an ellipsis, and quoted also names the full length, written with dots as thousands separators.
 */
#include "common/Quoted.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Quoted, ShowsAShortValueWholeAndALongOneByItsBeginning)
{
    // Forty is the longest value kept whole, so adding one more character is enough to trigger the
    // cut.
    const QString forty(40, u'7');
    const struct {
        const char* name;
        QString value;
        QString quoted;
        QString shortened;
    } cases[] = {
        {"Empty", QString(), u"«»"_s, QString()},
        {"Short", u"12abc"_s, u"«12abc»"_s, u"12abc"_s},
        {"ControlCharactersMadeVisible", u"1.000\n\t"_s, u"«1.000¶¶»"_s, u"1.000¶¶"_s},
        {"FortyCharactersWhole", forty, u"«"_s + forty + u"»"_s, forty},
        {"FortyOneCut", forty + u"8"_s, u"«"_s + forty + u"…» (i primi 40 di 41 caratteri)"_s,
         forty + u"…"_s},
        {"MillionsCut", QString(5'000'000, u'9'),
         u"«"_s + QString(40, u'9') + u"…» (i primi 40 di 5.000.000 caratteri)"_s,
         QString(40, u'9') + u"…"_s},
        // A character of two UTF-16 units across the cut is left out whole, not halved.
        {"NoHalfCharacter", QString(39, u'a') + u"😀"_s + u"b"_s,
         u"«"_s + QString(39, u'a') + u"…» (i primi 39 di 42 caratteri)"_s,
         QString(39, u'a') + u"…"_s},
    };
    for (const auto& c : cases) {
        // Both checks share this one loop, so the trace tags each failure with its case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts::quoted(c.value), c.quoted);
        EXPECT_EQ(texts::shortened(c.value), c.shortened);
    }
}

} // namespace
