#pragma once

#include <QString>

// The Russian texts of the shared entry kit (sign-in, pairing, connection settings, updates, common
// words). KelmarStringsKk derives from it and overrides every entry it translates; an entry it does
// not override reads the same in both languages.
//
// Adding an entry: declare it here as a virtual const method, write the Russian text in
// kelmar_strings.cpp, override it in KelmarStringsKk unless it is one of the entries that stay
// Russian, and add a row to the list in tests/i18n/tst_text_tables.cpp.
class KelmarStrings
{
public:
    virtual ~KelmarStrings() = default;
    KelmarStrings(const KelmarStrings &) = delete;
    KelmarStrings &operator=(const KelmarStrings &) = delete;

    // The one Russian shared table.
    static const KelmarStrings &instance();

    // "ru" or "kk": the language of this table.
    virtual QString code() const;

    virtual QString serverError() const;

    // Minutes as a short duration: "45 мин", "1 ч", "2 ч 5 мин", negative with the minus sign
    // U+2212; every number is tied to its unit by a no-break space.
    virtual QString duration(int minutes) const;
    virtual QString hoursMinutesShort(int hours, int minutes) const;
    virtual QString minutesShort(int minutes) const;
    // "через " and the duration; in Kazakh the Kazakh duration followed by " кейін".
    virtual QString inMinutes(int minutes) const;

protected:
    KelmarStrings() = default;
};

// The shared table of the language: Kazakh for exactly "kk", Russian for any other code.
const KelmarStrings &kelmarStringsFor(const QString &code);
