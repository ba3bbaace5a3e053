#pragma once

#include <QString>
#include <QValidator>

#include <optional>

namespace platform {

// Entry masks of text fields and cell editors.
//
//   ">"  every letter after it is turned into upper case
//   "?"  one letter        "9"  one digit        "C"  any one character
//   any other character stands fixed in the text and is put in by itself as the user types
//
// A mask without "?", "9" or "C" (such as ">" alone) leaves the content free apart from the
// upper case. Partial entries are allowed: a field may hold fewer characters than the mask.
class Mask {
public:
    explicit Mask(const QString& mask = QString());

    bool isEmpty() const { return m_mask.isEmpty(); }
    QString text() const { return m_mask; }

    // The text as the mask shapes it (upper case, fixed characters put in), or nothing when
    // a character does not fit its place or the text is longer than the mask.
    // `cursor`, when given, is moved along with the characters put in.
    std::optional<QString> apply(const QString& text, int* cursor = nullptr) const;

private:
    struct Place {
        QChar kind; // '?', '9', 'C' or 0 for a fixed character
        QChar fixed;
        bool upper;
    };
    QString m_mask;
    QList<Place> m_places;
    bool m_freeUpper = false;
};

class MaskValidator : public QValidator {
    Q_OBJECT
public:
    explicit MaskValidator(const QString& mask, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    Mask m_mask;
};

} // namespace platform
