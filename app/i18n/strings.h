#pragma once

#include "kit/i18n/kelmar_strings.h"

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

    // Too many sign-in attempts; with the minutes to wait when the server said how long. The text
    // is the shared table's.
    QString lockedFor(std::optional<int> minutes) const;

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

    // --- the station screen and its sheets

    virtual QString appTitle() const;
    // Screen choice and the offline screen.
    virtual QString noServer() const;
    virtual QString retryingAuto() const;
    virtual QString pairAgain() const;
    virtual QString unpairTitle() const;
    virtual QString unpairText() const;
    virtual QString unpairAction() const;
    // Errors shown by the screens.
    virtual QString tapsNotSent() const;
    virtual QString tapsNotSentUnpaired() const;
    virtual QString unknownError() const;
    // The offline panel and the message strip; `time` is the last good refresh as hours and minutes.
    virtual QString offlinePanel(const std::optional<QString> &time, qsizetype waiting) const;
    virtual QString offlineAssembly(const std::optional<QString> &time) const;

    // Cards: flags, order line, blocks.
    virtual QString flagCancelled() const;
    virtual QString flagProblem() const;
    virtual QString flagRemake() const;
    virtual QString flagLate() const;
    virtual QString flagNew() const;
    virtual QString flagPaused() const;
    virtual QString flagUrgent() const;
    virtual QString flagBy(const QString &time) const;
    virtual QString flagStartAt(const QString &time) const;
    virtual QString orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const;
    virtual QString cancelledRibbon(const std::optional<QString> &time) const;
    virtual QString cancelReasonLine(const QString &reason) const;
    virtual QString remakeLine(const QString &reason) const;
    virtual QString problemLine(const QString &reason, const std::optional<QString> &comment) const;
    virtual QString comment(const QString &text) const;
    virtual QString comesWithOrder() const;
    virtual QString waitsForNetwork() const;
    virtual QString orderReady() const;
    virtual QString cardActions() const;
    virtual QString queueEmpty() const;
    virtual QString nobodyOnLine() const;
    virtual QString joinLineHint() const;

    // The dishes view.
    virtual QString totalNow() const;
    virtual QString nothingToCook() const;

    // The card menu, the problem and remake sheets, undo.
    virtual QString cancelSeen() const;
    virtual QString pauseAction() const;
    virtual QString resumeAction() const;
    virtual QString resolveAction() const;
    virtual QString problemAction() const;
    virtual QString problemOrder(qint64 number) const;
    virtual QString whatHappened() const;
    virtual QString whatRanOut() const;
    virtual QString commentIfNeeded() const;
    virtual QString adminSeesAtOnce() const;
    virtual QString send() const;
    virtual QString remake() const;
    virtual QString remakeOrder(qint64 number) const;
    virtual QString remakeCause(const QString &code) const; // BURNT, WRONG, DROPPED, RETURNED, other
    virtual QString undoLast() const;

    // The top bar and the screen menu.
    virtual QString modeOrders() const;
    virtual QString modeDishes() const;
    virtual QString dataFrom(const QString &time) const;
    virtual QString noInternet() const;
    virtual QString waitingToSend(qsizetype count) const;
    virtual QString screenSettings() const;
    virtual QString teamTap() const;
    virtual QString remakeReady() const;
    virtual QString readyAt(qint64 number, const QString &time) const;
    virtual QString preorders() const;
    virtual QString upcoming(qint64 number, const QString &time) const;
    virtual QString screenLanguage() const;
    virtual QString screenThemeTitle() const;
    virtual QString refresh() const;
    virtual QString unpair() const;
    virtual QString staffStale() const;
    virtual QString onLine() const;
    virtual QString team() const;
    virtual QString leaveLine() const;
    virtual QString leaveLineTitle(const QString &name) const;
    virtual QString leaveLineText() const;
    virtual QString startNow() const;
    virtual QString startNowTitle(qint64 number) const;
    virtual QString startNowText(const QString &time) const;

protected:
    Strings() = default;
};

// The kitchen table of the language: Kazakh for exactly "kk", Russian for any other code
// (also "kk-KZ" and "KK").
const Strings &stringsFor(const QString &code);
