/*
 * Hands out the screen's words, one getter per text, in the language now chosen. Each getter asks
 * strings() for the table afresh and reads from it directly or, through common(), from the shared
 * words, so no text is kept here. A change of language is passed on as this class's own changed
 * signal, which tells readers to call the getters again. Only joinLine and vembaCaption do more
 * than look a text up.
 */
#include "app/ui/kds_texts.h"

#include "kit/i18n/kelmar_language.h"
#include "kit/i18n/kelmar_strings.h"
#include "app/i18n/strings.h"

// KelmarLanguage is a QObject and cannot be copied, so m_language refers to the caller's object,
// which has to outlive this one.
KdsTexts::KdsTexts(KelmarLanguage &language, QObject *parent)
    : QObject(parent)
    , m_language(language)
{
    // Signal to signal, with nothing to recompute in between. Without it, whoever holds a text
    // would not learn that it belongs to the former language.
    connect(&language, &KelmarLanguage::changed, this, &KdsTexts::changed);
}

const Strings &KdsTexts::strings() const
{
    // Looked up by code on every call; keeping the table in a member would freeze the language at
    // the one chosen first.
    return stringsFor(m_language.code());
}

QString KdsTexts::appTitle() const
{
    const Strings &s = strings();
    return s.appTitle();
}

// The same string errorText gives for an OfflineException, so a new wording shows in both places.
QString KdsTexts::noServer() const
{
    const Strings &s = strings();
    return s.noServer();
}

QString KdsTexts::retryingAuto() const
{
    const Strings &s = strings();
    return s.retryingAuto();
}

QString KdsTexts::retry() const
{
    const Strings &s = strings();
    // One of the shared words: its wording is changed in the common table, not among the kitchen
    // texts.
    return s.common().retry();
}

QString KdsTexts::pairAgain() const
{
    const Strings &s = strings();
    return s.pairAgain();
}

QString KdsTexts::queueEmpty() const
{
    const Strings &s = strings();
    return s.queueEmpty();
}

QString KdsTexts::totalNow() const
{
    const Strings &s = strings();
    return s.totalNow();
}

QString KdsTexts::nothingToCook() const
{
    const Strings &s = strings();
    return s.nothingToCook();
}

QString KdsTexts::modeOrders() const
{
    const Strings &s = strings();
    return s.modeOrders();
}

QString KdsTexts::modeDishes() const
{
    const Strings &s = strings();
    return s.modeDishes();
}

QString KdsTexts::undoLast() const
{
    const Strings &s = strings();
    return s.undoLast();
}

QString KdsTexts::cardActions() const
{
    const Strings &s = strings();
    return s.cardActions();
}

QString KdsTexts::orderReady() const
{
    const Strings &s = strings();
    return s.orderReady();
}

QString KdsTexts::waitsForNetwork() const
{
    const Strings &s = strings();
    return s.waitsForNetwork();
}

QString KdsTexts::comesWithOrder() const
{
    const Strings &s = strings();
    return s.comesWithOrder();
}

// This getter and the two after it read the shared words, while send, which follows them, is a
// kitchen text again.
QString KdsTexts::close() const
{
    const Strings &s = strings();
    return s.common().close();
}

QString KdsTexts::back() const
{
    const Strings &s = strings();
    return s.common().back();
}

QString KdsTexts::done() const
{
    const Strings &s = strings();
    return s.common().done();
}

QString KdsTexts::send() const
{
    const Strings &s = strings();
    return s.send();
}

QString KdsTexts::remake() const
{
    const Strings &s = strings();
    return s.remake();
}

QString KdsTexts::whatHappened() const
{
    const Strings &s = strings();
    return s.whatHappened();
}

QString KdsTexts::adminSeesAtOnce() const
{
    const Strings &s = strings();
    return s.adminSeesAtOnce();
}

QString KdsTexts::screenSettings() const
{
    const Strings &s = strings();
    return s.screenSettings();
}

QString KdsTexts::teamTap() const
{
    const Strings &s = strings();
    return s.teamTap();
}

QString KdsTexts::remakeReady() const
{
    const Strings &s = strings();
    return s.remakeReady();
}

QString KdsTexts::preorders() const
{
    const Strings &s = strings();
    return s.preorders();
}

QString KdsTexts::screenLanguage() const
{
    const Strings &s = strings();
    return s.screenLanguage();
}

QString KdsTexts::screenThemeTitle() const
{
    const Strings &s = strings();
    return s.screenThemeTitle();
}

QString KdsTexts::refresh() const
{
    const Strings &s = strings();
    return s.refresh();
}

QString KdsTexts::unpair() const
{
    const Strings &s = strings();
    return s.unpair();
}

// Shared, although unpair just above comes from the kitchen table.
QString KdsTexts::changeNetwork() const
{
    const Strings &s = strings();
    return s.common().changeNetwork();
}

QString KdsTexts::leaveLine() const
{
    const Strings &s = strings();
    return s.leaveLine();
}

QString KdsTexts::joinLine() const
{
    const Strings &s = strings();
    // Two texts joined by a full stop and a space, the same in every language: "A" and "B" give
    // "A. B". The first must therefore not bring a full stop of its own, or two would stand in a
    // row.
    return s.nobodyOnLine() + QStringLiteral(". ") + s.joinLineHint();
}

QString KdsTexts::theme() const
{
    const Strings &s = strings();
    return s.common().theme();
}

QString KdsTexts::themeLight() const
{
    const Strings &s = strings();
    return s.common().themeLight();
}

QString KdsTexts::themeDark() const
{
    const Strings &s = strings();
    return s.common().themeDark();
}

QString KdsTexts::themeSystem() const
{
    const Strings &s = strings();
    return s.common().themeSystem();
}

// A text from the table, not the code of the chosen language; that one is KdsScreen::language.
QString KdsTexts::language() const
{
    const Strings &s = strings();
    return s.common().language();
}

QString KdsTexts::linkSyncing() const
{
    const Strings &s = strings();
    return s.common().linkSyncing();
}

QString KdsTexts::linkOnline() const
{
    const Strings &s = strings();
    return s.common().linkOnline();
}

QString KdsTexts::linkOffline() const
{
    const Strings &s = strings();
    // The shared table names this one offline, without the prefix its two neighbours have there.
    return s.common().offline();
}

QString KdsTexts::vembaCaption() const
{
    const Strings &s = strings();
    // A table may have no caption; the caller then gets an empty string and need not handle an
    // optional.
    return s.common().vembaCaption().value_or(QString());
}

QString KdsTexts::aboutTitle() const
{
    // Chaining is fine here and in the getters below, as strings() returns a reference to the
    // table and not a temporary copy.
    return strings().common().aboutTitle();
}

QString KdsTexts::deleteAccount() const
{
    return strings().common().deleteAccount();
}

QString KdsTexts::deleteAccountDevice() const
{
    return strings().common().deleteAccountDevice();
}
