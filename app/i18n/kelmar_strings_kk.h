#pragma once

#include "i18n/kelmar_strings.h"

// The Kazakh texts of the shared entry kit; entries not overridden here read as in Russian
// (duration, hoursMinutesShort, minutesShort and a few names that are the same in both languages).
class KelmarStringsKk : public KelmarStrings
{
public:
    // The one Kazakh shared table.
    static const KelmarStringsKk &instance();

    QString code() const override;
    QString serverError() const override;
    QString inMinutes(int minutes) const override;

private:
    KelmarStringsKk() = default;
};
