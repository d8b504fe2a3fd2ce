/*
 * Stands between the language switch and a shared language object, keeping no selection of its
 * own: the selected code is read from that object, choices are passed to it, and its change signal
 * is relayed to the views.
 */
#include "kit/connect/ui/language_choice.h"

#include "kit/i18n/kelmar_strings.h"

KelmarLanguageChoice::KelmarLanguageChoice(QObject *parent)
    : QObject(parent)
{
}

void KelmarLanguageChoice::setLanguage(KelmarLanguage *language)
{
    if (language == m_language)
        return;
    // Otherwise the replaced language would keep firing this object's signal.
    if (m_language)
        disconnect(m_language, nullptr, this, nullptr);
    m_language = language;
    if (m_language)
        connect(m_language, &KelmarLanguage::changed, this, &KelmarLanguageChoice::changed);
    emit changed();
}

QVariantList KelmarLanguageChoice::segments()
{
    QVariantList list;
    for (const KelmarLanguageName &language : KelmarLanguage::names())
        list.append(QVariantMap{{QStringLiteral("value"), language.code},
                                {QStringLiteral("label"), language.name},
                                {QStringLiteral("key"), QStringLiteral("language.") + language.code}});
    return list;
}

QString KelmarLanguageChoice::selected() const
{
    // The QPointer turns null when the language is destroyed, so "ru" also applies then.
    return m_language ? m_language->code() : QStringLiteral("ru");
}

QString KelmarLanguageChoice::accessibleName() const
{
    return kelmarStringsFor(selected()).language();
}

void KelmarLanguageChoice::choose(const QString &code)
{
    // A code offered by segments() must be listed here too, or choosing it does nothing.
    if (!m_language || (code != QLatin1String("ru") && code != QLatin1String("kk")))
        return;
    if (code != m_language->code())
        m_language->choose(code);
}
