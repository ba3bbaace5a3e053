/*
 * Tests platform::Mask on its own and through platform::TextField. Mask::apply gives the shaped
 * text, or no value when the text is refused. In the table, ">" upper-cases the text (the accented
 * letter included), "?" takes a letter, "9" takes a digit, "/" is put in when typed digits skip
 * it, "C" takes "-" and "x" where "9" would not, and an empty mask passes anything. Text longer
 * than the mask is refused.
 */
#include "platform/Controls.h"
#include "platform/Mask.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Mask, ShapesTypedText)
{
    const struct {
        const char* mask;
        const char* typed;
        const char* expected; // nullptr: refused
    } cases[] = {
        {">", "via roma 1", "VIA ROMA 1"},
        {">??", "mi", "MI"},
        {">??", "m1", nullptr},
        {">??", "mil", nullptr},
        {"999", "123", "123"},
        {"999", "12a", nullptr},
        {"999", "1234", nullptr},
        {"99/99/9999", "01011980", "01/01/1980"},
        {"99/99/9999", "01/01/1980", "01/01/1980"},
        {"99/99/9999", "0101", "01/01"},
        {"99/99/9999", "01", "01"},
        {"99/99/9999", "0a", nullptr},
        {"99/99/9999", "010119801", nullptr},
        {"C999999999999", "-12", "-12"},
        {"C999999999999", "x123456789012", "x123456789012"},
        {"C999999999999", "1a", nullptr},
        {"", "anything at all", "anything at all"},
        {"?", "\xc3\xa8", "\xc3\xa8"},
        {">?", "\xc3\xa8", "\xc3\x88"},
    };
    for (const auto& c : cases) {
        const auto shaped = platform::Mask(QString::fromUtf8(c.mask)).apply(QString::fromUtf8(c.typed));
        if (c.expected)
            EXPECT_EQ(shaped.value_or(QStringLiteral("<refused>")), QString::fromUtf8(c.expected)) << c.mask << " " << c.typed;
        else
            EXPECT_FALSE(shaped.has_value()) << c.mask << " " << c.typed;
    }
}

TEST(TextField, TypingAndPastingObeyMaskAndLimit)
{
    platform::TextField field;
    field.setMask(QStringLiteral(">??"));
    field.setLimitText(2);
    field.show();
    // "m1ix": the "m" is upper-cased, the "1" fails the letter position and is dropped, the "i" is
    // kept, and the "x" is refused past the two characters.
    QTest::keyClicks(&field, QStringLiteral("m1ix"));
    EXPECT_EQ(field.text(), QStringLiteral("MI"));

    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("to"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("TO"));

    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("1x"));
    // A paste that fails the mask is refused whole, not kept up to its first bad character.
    field.paste();
    EXPECT_EQ(field.text(), QString()) << "a paste that does not fit the mask is refused";

    field.setMask(QStringLiteral("99/99/9999"));
    field.setLimitText(10);
    field.clear();
    // "3112199912" is typed into the date mask: the slashes are added as it goes, and the final
    // "12" finds no room past the ten characters.
    QTest::keyClicks(&field, QStringLiteral("3112199912"));
    EXPECT_EQ(field.text(), QStringLiteral("31/12/1999"));
}

TEST(TextField, EmptyMaskAndZeroLimitImposeNothing)
{
    platform::TextField field;
    field.setMask(QStringLiteral(">??"));
    field.setLimitText(2);
    field.setMask(QString());
    field.setLimitText(0);
    QTest::keyClicks(&field, QStringLiteral("libero 123"));
    EXPECT_EQ(field.text(), QStringLiteral("libero 123"));
}

TEST(TextField, SettingTextFromCodeFiresTextChanged)
{
    platform::TextField field;
    int changes = 0;
    QObject::connect(&field, &QLineEdit::textChanged, [&changes] { ++changes; });
    // A text set from code must emit textChanged exactly once.
    field.setText(QStringLiteral("ABC"));
    EXPECT_EQ(changes, 1);
}

} // namespace
