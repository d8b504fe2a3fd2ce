/*
 * Holds the cook's choice of reason and comment until it is handed to a callback. The list from
 * codes is both what reasons shows and what choose accepts. One changed signal covers the chosen
 * reason, comment, label and send button, since they all depend on the same two fields.
 */
#include "app/ui/station/problem_form.h"

#include "app/i18n/strings.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/shown_text.h"

QStringList ProblemForm::codes()
{
    return {QStringLiteral("NO_INGREDIENT"), QStringLiteral("EQUIPMENT"), QStringLiteral("ORDER_ERROR"),
            QStringLiteral("CLARIFICATION"), QStringLiteral("REMAKE"), QStringLiteral("OTHER")};
}

// The title and dishes line are made here, so the task is not needed afterwards; the strings are
// kept by reference and must outlive the form.
ProblemForm::ProblemForm(const KitchenTask &task, const Strings &strings, Send send, QObject *parent)
    : QObject(parent)
    , m_strings(strings)
    , m_title(strings.problemOrder(task.orderNumber))
    , m_dishesLine(::dishesLine(task.items))
    , m_send(std::move(send))
{
}

QString ProblemForm::caption() const
{
    return m_strings.whatHappened();
}

QString ProblemForm::note() const
{
    return m_strings.adminSeesAtOnce();
}

QString ProblemForm::sendText() const
{
    return m_strings.send();
}

QVariantList ProblemForm::reasons() const
{
    QVariantList list;
    for (const QString &code : codes())
        list.append(QVariantMap{{QStringLiteral("code"), code},
                                {QStringLiteral("text"), m_strings.problemReason(code)},
                                {QStringLiteral("key"), QStringLiteral("reason-") + code}});
    return list;
}

void ProblemForm::setComment(const QString &comment)
{
    // Cut before comparing: with 500 characters stored, typing one more at the end gives the same
    // text and no signal.
    const QString limited = comment.left(commentLimit());
    if (limited == m_comment)
        return;
    m_comment = limited;
    emit changed();
}

QString ProblemForm::commentLabel() const
{
    return m_chosen == u"NO_INGREDIENT" ? m_strings.whatRanOut() : m_strings.commentIfNeeded();
}

void ProblemForm::choose(const QString &code)
{
    // Unknown codes, the empty one included, are ignored, so a choice once made can be changed but
    // not cleared.
    if (!codes().contains(code) || code == m_chosen)
        return;
    m_chosen = code;
    emit changed();
}

bool ProblemForm::send()
{
    if (!canSend())
        return false;
    // Only the copy sent is trimmed; the field keeps what was typed.
    const QString trimmed = m_comment.trimmed();
    if (m_send)
        m_send(m_chosen, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    // True means a reason was chosen, not that the request succeeded.
    return true;
}
