/*
 * Keeps the facts, version, build and language of a card and works out the rows to display anew on
 * each read. The setters store their value and emit one shared signal, which also announces the
 * computed rows, so a change of any input makes a bound view read them again. The filtering itself
 * is static and depends only on its arguments.
 */
#include "kit/connect/ui/about_card.h"

#include "kit/i18n/kelmar_strings.h"

#include <QVariantMap>

KelmarAboutCard::KelmarAboutCard(QObject *parent)
    : QObject(parent)
{
}

void KelmarAboutCard::setRows(const QVariantList &rows)
{
    // Unlike the other setters, this one notifies even when the new rows equal the old ones.
    m_rows = rows;
    emit changed();
}

void KelmarAboutCard::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    emit changed();
}

void KelmarAboutCard::setBuild(int build)
{
    if (build == m_build)
        return;
    m_build = build;
    emit changed();
}

void KelmarAboutCard::setLanguage(const QString &code)
{
    if (code == m_language)
        return;
    m_language = code;
    emit changed();
}

QVariantList KelmarAboutCard::shownRows() const
{
    std::optional<KelmarAboutVersion> version;
    // A version of blanks counts as unknown, and then the build number is not shown either.
    if (!m_version.trimmed().isEmpty())
        version = KelmarAboutVersion{m_version, m_build};
    return shown(m_rows, version, kelmarStringsFor(m_language));
}

QVariantList KelmarAboutCard::shown(const QVariantList &rows, const std::optional<KelmarAboutVersion> &version,
                                    const KelmarStrings &strings)
{
    QVariantList out;
    const auto add = [&out](const QString &label, const QString &value) {
        out.append(QVariantMap{{QStringLiteral("label"), label},
                               {QStringLiteral("value"), value},
                               {QStringLiteral("key"), QStringLiteral("about-") + label}});
    };
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        const QVariant value = map.value(QStringLiteral("value"));
        // Absent and null values drop the row, while a number 0 becomes the text "0" and stays.
        if (!value.isValid() || value.isNull())
            continue;
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            continue;
        add(map.value(QStringLiteral("label")).toString(), text);
    }
    if (version && !version->version.isEmpty())
        add(strings.aboutVersion(), strings.versionAndBuild(version->version, version->build));
    return out;
}
