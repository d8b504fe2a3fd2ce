/*
 * Keeps the chosen code and the typed text, from which reason() is worked out at each read. The
 * subclass supplies the codes and the Strings method that words them.
 */
#include "app/ui/sheets/cause_form.h"

#include "app/i18n/strings.h"

// The codes need "OTHER" among them for a typed reason to be possible, since choose() refuses
// codes outside the list.
CauseForm::CauseForm(QStringList codes, CauseText causeText, QString keyPrefix, const Strings &strings,
                     QObject *parent)
    : QObject(parent)
    , m_strings(strings)
    , m_codes(std::move(codes))
    , m_causeText(causeText)
    , m_keyPrefix(std::move(keyPrefix))
{
}

QVariantList CauseForm::causes() const
{
    QVariantList list;
    for (const QString &code : m_codes)
        list.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("text"), (m_strings.*m_causeText)(code)},
                                {QStringLiteral("key"), m_keyPrefix + code}});
    return list;
}

void CauseForm::setText(const QString &text)
{
    const QString limited = text.left(textLimit());
    if (limited == m_text)
        return;
    m_text = limited;
    emit changed();
}

std::optional<QString> CauseForm::reason() const
{
    if (m_chosen.isEmpty())
        return std::nullopt;
    // A listed cause ignores the typed text, which stays stored and counts again once "OTHER" is
    // chosen.
    if (m_chosen != u"OTHER")
        return (m_strings.*m_causeText)(m_chosen);
    const QString trimmed = m_text.trimmed();
    if (trimmed.size() > 2)
        return trimmed;
    return std::nullopt;
}

void CauseForm::choose(const QString &code)
{
    if (!m_codes.contains(code) || code == m_chosen)
        return;
    m_chosen = code;
    emit changed();
}
