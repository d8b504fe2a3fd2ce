#pragma once

#include <QString>

#include <optional>

// Rules for the phone numbers an administrator signs in with.

// The number in international form ("+77071234567") for what a person typed: a Kazakh number with
// or without the leading 8 or 7, or any "+" number of 8 to 15 digits; blanks, parentheses, hyphens
// and dots are forgiven. None when the text cannot be a phone number.
std::optional<QString> normalizePhone(const QString &text);

// The login sent to a server: the normalised number, or the trimmed text when it is no number.
QString kelmarLoginOf(const QString &text);

// "+7" and ten digits as "+7 707 123 45 67"; any other text unchanged.
QString shownPhone(const QString &text);

// What the phone field shows after an edit.
struct KelmarPhoneEdit
{
    QString text;
    // The cursor position; -1 when the edit is kept as typed (the cursor stays where it was).
    int cursor = -1;
    // True when the text differs from what was typed.
    bool changed = false;
};

// The phone field's input formatter, applied on every edit: a complete Kazakh number becomes
// "+7 707 123 45 67" with the cursor at its end; everything else is kept as typed, also ten digits
// typed from 8 (the eleventh digit may still follow).
class KelmarPhoneFormatter
{
public:
    static KelmarPhoneEdit format(const QString &typed);
};
