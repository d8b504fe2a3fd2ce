#pragma once

#include "i18n/kelmar_strings.h"

#include <QString>

#include <optional>

// The Russian texts of the kitchen screens and the screen controller. KkStrings derives from it and
// overrides every entry it translates; an entry it does not override reads the same in both
// languages. Tables hold no state: there is one constant instance per language (stringsFor).
//
// Adding an entry: declare it here as a virtual const method, write the Russian text in
// strings.cpp, override it in KkStrings unless it is one of the entries that stay Russian, and add a
// row to the list in tests/i18n/tst_text_tables.cpp (the test fails when a Kazakh text equals the
// Russian one without being listed as shared).
class Strings
{
public:
    virtual ~Strings() = default;
    Strings(const Strings &) = delete;
    Strings &operator=(const Strings &) = delete;

    // The one Russian kitchen table.
    static const Strings &instance();

    // "ru" or "kk": the language of this table.
    virtual QString code() const;
    // The shared table of the same language.
    virtual const KelmarStrings &common() const;

    // Server address errors.
    virtual QString addressEmpty() const;
    virtual QString addressMalformed() const;
    virtual QString addressCleartext() const;

    // Too many sign-in attempts; with the minutes to wait when the server said how long.
    virtual QString lockedFor(std::optional<int> minutes) const;

    // Messages of the screen controller.
    virtual QString edgeNotice() const;
    virtual QString noServerRetrying() const;
    virtual QString deviceRevoked() const;
    virtual QString secureStore() const;
    virtual QString notApplied(const QString &reason) const;
    // Kitchen actions need somebody signed in on the line.
    virtual QString nobodyOnStation() const;

    // Screen titles.
    virtual QString assemblyTitle() const;
    virtual QString boardTitle() const;

    // Code-to-text mappings; a code not listed gives the last text of the row.
    virtual QString orderType(const QString &code) const;   // DINE_IN, PICKUP, DELIVERY, other
    virtual QString dish(const QString &status) const;      // COOKING, READY, other
    virtual QString problemReason(const QString &code) const; // NO_INGREDIENT, EQUIPMENT, ...
    virtual QString stationState(const QString &code) const;  // STATION_READY, QUEUED, ...

protected:
    Strings() = default;
};

// The kitchen table of the language: Kazakh for exactly "kk", Russian for any other code
// (also "kk-KZ" and "KK").
const Strings &stringsFor(const QString &code);
