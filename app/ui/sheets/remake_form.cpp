/*
 * Gives CauseForm the remake codes, the method that words them and the key prefix, and adds the
 * title, the dishes line and the confirming step.
 */
#include "app/ui/sheets/remake_form.h"

#include "app/i18n/strings.h"
#include "app/ui/core/kds_format.h"

QStringList RemakeForm::codes()
{
    return {QStringLiteral("BURNT"), QStringLiteral("WRONG"), QStringLiteral("DROPPED"), QStringLiteral("RETURNED"),
            QStringLiteral("OTHER")};
}

// codes() is static, so it can be called here before the base is built.
RemakeForm::RemakeForm(qint64 orderNumber, const QList<TaskItem> &items, const std::optional<QString> &title,
                       const Strings &strings, Confirm confirm, QObject *parent)
    : CauseForm(codes(), &Strings::remakeCause, QStringLiteral("remake-"), strings, parent)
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

// Returns false without calling the action while the base has no reason to give.
bool RemakeForm::confirm()
{
    const std::optional<QString> r = reason();
    if (!r)
        return false;
    if (m_confirm)
        m_confirm(*r);
    return true;
}
