#pragma once

#include "i18n/strings.h"

// The Kazakh texts of the kitchen screens; entries not overridden here read as in Russian
// (pairAgain, team, and the entries that are the same text in both languages).
class KkStrings : public Strings
{
public:
    // The one Kazakh kitchen table.
    static const KkStrings &instance();

    QString code() const override;

    QString addressEmpty() const override;
    QString addressMalformed() const override;
    QString addressCleartext() const override;
    QString lockedFor(std::optional<int> minutes) const override;
    QString edgeNotice() const override;
    QString noServerRetrying() const override;
    QString deviceRevoked() const override;
    QString secureStore() const override;
    QString nobodyOnStation() const override;
    QString notApplied(const QString &reason) const override;
    QString assemblyTitle() const override;
    QString boardTitle() const override;
    QString orderType(const QString &code) const override;
    QString dish(const QString &status) const override;
    QString problemReason(const QString &code) const override;
    QString stationState(const QString &code) const override;

private:
    KkStrings() = default;
};
