/*
 * Keeps a chosen cause code and a typed text, and works the reason out from them at each read.
 * choose() and setText() change the two and notify; confirm() passes the reason on.
 */
#include "app/ui/remake_form.h"

#include "app/i18n/strings.h"
#include "app/ui/problem_form.h"

QStringList RemakeForm::codes()
{
    return {QStringLiteral("BURNT"), QStringLiteral("WRONG"), QStringLiteral("DROPPED"), QStringLiteral("RETURNED"),
            QStringLiteral("OTHER")};
}

// The strings are held by reference and must outlive the form. The title is fixed here, the
// order's own wording standing in when none is given.
RemakeForm::RemakeForm(qint64 orderNumber, const QList<TaskItem> &items, const std::optional<QString> &title,
                       const Strings &strings, Confirm confirm, QObject *parent)
    : QObject(parent)
    , m_strings(strings)
    , m_title(title.value_or(strings.remakeOrder(orderNumber)))
    , m_itemsLine(dishesLine(items))
    , m_confirm(std::move(confirm))
{
}

QString RemakeForm::fieldLabel() const
{
    return m_strings.whatHappened();
}

QString RemakeForm::confirmText() const
{
    return m_strings.remake();
}

QVariantList RemakeForm::causes() const
{
    QVariantList list;
    for (const QString &code : codes())
        list.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("text"), m_strings.remakeCause(code)},
                                {QStringLiteral("key"), QStringLiteral("remake-") + code}});
    return list;
}

void RemakeForm::setText(const QString &text)
{
    // The cut comes before the comparison, so a text that differs only past the limit changes and
    // notifies nothing.
    const QString limited = text.left(textLimit());
    if (limited == m_text)
        return;
    m_text = limited;
    emit changed();
}

std::optional<QString> RemakeForm::reason() const
{
    if (m_chosen.isEmpty())
        return std::nullopt;
    if (m_chosen != u"OTHER")
        return m_strings.remakeCause(m_chosen);
    // Outer spaces do not count: " ab " trims to two characters and gives no reason, "abc" gives
    // one.
    const QString trimmed = m_text.trimmed();
    if (trimmed.size() > 2)
        return trimmed;
    return std::nullopt;
}

void RemakeForm::choose(const QString &code)
{
    if (!codes().contains(code) || code == m_chosen)
        return;
    m_chosen = code;
    emit changed();
}

// Returns false without calling the action while there is no reason.
bool RemakeForm::confirm()
{
    const std::optional<QString> r = reason();
    if (!r)
        return false;
    if (m_confirm)
        m_confirm(*r);
    return true;
}
