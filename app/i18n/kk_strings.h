#pragma once

#include "app/i18n/strings.h"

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
    QString appTitle() const override;
    QString noServer() const override;
    QString retryingAuto() const override;
    QString unpairTitle() const override;
    QString unpairText() const override;
    QString unpairAction() const override;
    QString tapsNotSent() const override;
    QString tapsNotSentUnpaired() const override;
    QString unknownError() const override;
    QString offlinePanel(const std::optional<QString> &time, qsizetype waiting) const override;
    QString offlineAssembly(const std::optional<QString> &time) const override;
    QString flagCancelled() const override;
    QString flagProblem() const override;
    QString flagRemake() const override;
    QString flagLate() const override;
    QString flagNew() const override;
    QString flagPaused() const override;
    QString flagUrgent() const override;
    QString flagBy(const QString &time) const override;
    QString flagStartAt(const QString &time) const override;
    QString orderLine(qint64 number, const QString &type, const std::optional<QString> &time) const override;
    QString cancelledRibbon(const std::optional<QString> &time) const override;
    QString cancelReasonLine(const QString &reason) const override;
    QString remakeLine(const QString &reason) const override;
    QString problemLine(const QString &reason, const std::optional<QString> &comment) const override;
    QString comment(const QString &text) const override;
    QString comesWithOrder() const override;
    QString waitsForNetwork() const override;
    QString orderReady() const override;
    QString cardActions() const override;
    QString queueEmpty() const override;
    QString nobodyOnLine() const override;
    QString joinLineHint() const override;
    QString totalNow() const override;
    QString nothingToCook() const override;
    QString cancelSeen() const override;
    QString pauseAction() const override;
    QString resumeAction() const override;
    QString resolveAction() const override;
    QString problemAction() const override;
    QString problemOrder(qint64 number) const override;
    QString whatHappened() const override;
    QString whatRanOut() const override;
    QString commentIfNeeded() const override;
    QString adminSeesAtOnce() const override;
    QString send() const override;
    QString remake() const override;
    QString remakeOrder(qint64 number) const override;
    QString remakeCause(const QString &code) const override;
    QString undoLast() const override;
    QString modeOrders() const override;
    QString modeDishes() const override;
    QString dataFrom(const QString &time) const override;
    QString noInternet() const override;
    QString waitingToSend(qsizetype count) const override;
    QString screenSettings() const override;
    QString teamTap() const override;
    QString remakeReady() const override;
    QString preorders() const override;
    QString upcoming(qint64 number, const QString &time) const override;
    QString screenLanguage() const override;
    QString screenThemeTitle() const override;
    QString refresh() const override;
    QString unpair() const override;
    QString staffStale() const override;
    QString onLine() const override;
    QString leaveLine() const override;
    QString leaveLineTitle(const QString &name) const override;
    QString leaveLineText() const override;
    QString startNow() const override;
    QString startNowTitle(qint64 number) const override;
    QString startNowText(const QString &time) const override;

private:
    KkStrings() = default;
};
