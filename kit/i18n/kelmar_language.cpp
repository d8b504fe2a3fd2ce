/*
 * Holds the one language code, "ru" or "kk", from which the locale, the Accept-Language value and
 * the text table are derived. restore picks the starting code from the store or, failing that,
 * from the device; choose changes it, tells the listeners and then stores it. Codes pass through
 * defaultFor or isSupported before they reach m_code, so the rest can rely on a supported one.
 */
#include "kit/i18n/kelmar_language.h"

#include "kit/i18n/kelmar_strings.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kLangKey = QStringLiteral("kelmar.lang");
const QString kPendingKey = QStringLiteral("kelmar.lang.pending");

// The match is exact, case included: "KK" is not supported.
bool isSupported(const QString &code)
{
    const QList<KelmarLanguageName> &names = KelmarLanguage::names();
    return std::any_of(names.begin(), names.end(), [&code](const KelmarLanguageName &n) { return n.code == code; });
}

} // namespace

KelmarLanguage::KelmarLanguage(const QString &code, WriteFn write, QObject *parent)
    : QObject(parent), m_code(defaultFor(code)), m_write(std::move(write))
{
}

std::unique_ptr<KelmarLanguage> KelmarLanguage::restore(const ReadFn &read, WriteFn write,
                                                        const std::function<QString()> &deviceCode)
{
    // Stays empty when there is no read function or the first read throws. A throw from the second
    // read keeps the code already read.
    std::optional<QString> stored;
    try {
        if (read) {
            stored = read(kLangKey);
            // Written on every choice; read for completeness, nothing depends on it.
            (void)read(kPendingKey);
        }
    } catch (...) {
        // A failing store counts as nothing stored.
    }
    // The device is asked only when the store gives no supported code; a device set to "en" ends
    // up with "ru".
    const QString code = stored && isSupported(*stored) ? *stored : defaultFor(deviceCode());
    return std::make_unique<KelmarLanguage>(code, std::move(write));
}

void KelmarLanguage::choose(const QString &code)
{
    if (!isSupported(code))
        return;
    // Choosing the current language again sends no signal but is still stored. The code is set
    // before the signal, so listeners already read the new one.
    if (code != m_code) {
        m_code = code;
        emit changed();
    }
    if (!m_write)
        return;
    try {
        m_write(kLangKey, code);
        m_write(kPendingKey, QStringLiteral("1"));
    } catch (...) {
        // The choice stays in effect for this run even when it could not be stored.
    }
}

const QList<KelmarLanguageName> &KelmarLanguage::names()
{
    static const QList<KelmarLanguageName> list{{QStringLiteral("ru"), QStringLiteral("Русский")},
                                                {QStringLiteral("kk"), QStringLiteral("Қазақша")}};
    return list;
}

QString KelmarLanguage::defaultFor(const QString &code)
{
    return code == u"kk" ? QStringLiteral("kk") : QStringLiteral("ru");
}

QString KelmarLanguage::deviceLanguageCode()
{
    const QLocale::Language language = QLocale::system().language();
    // A locale that names no real language gives "und", which defaultFor turns into "ru".
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("und");
    return canonicalLanguageCode(QLocale::languageToCode(language));
}

QString KelmarLanguage::canonicalLanguageCode(const QString &code)
{
    // Language subtags withdrawn from ISO 639 and the codes that replaced them.
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    const QString lower = code.toLower();
    // A code without a replacement comes back in lower case: "IW" gives "he", "KK" gives "kk".
    return replaced.value(lower, lower);
}

QString KelmarLanguage::acceptLanguage() const
{
    return acceptLanguageFor(m_code);
}

QString KelmarLanguage::acceptLanguageFor(const QString &code)
{
    return code == u"kk" ? QStringLiteral("kk, ru;q=0.5") : QStringLiteral("ru");
}

QLocale KelmarLanguage::locale() const
{
    return QLocale(m_code);
}

const KelmarStrings &KelmarLanguage::kelmarStrings() const
{
    // The reference is to a table that lives as long as the program, but it does not follow a
    // later choose.
    return kelmarStringsFor(m_code);
}
