/*
 * Holds the input and the progress of one override of an order's readiness. The constructor fixes
 * the texts about the order, the setters take the input, and submit sends it through the screen's
 * controller. While the call runs, the busy flag closes canSubmit; its end comes back through
 * reportEnd, which leads either to the error text or to the succeeded signal.
 */
#include "app/ui/assembly/override_form.h"
#include "app/ui/core/shown_text.h"

#include "app/i18n/strings.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/error_text.h"
#include "app/ui/core/kds_screen.h"

#include <functional>

namespace {

// Waits for the action and hands its failure (or none) to `done`.
QCoro::Task<void> reportEnd(QCoro::Task<void> action, std::function<void(std::exception_ptr)> done)
{
    std::exception_ptr failure;
    try {
        co_await std::move(action);
    } catch (...) {
        failure = std::current_exception();
    }
    // Called outside the try, so an exception from the callback is not mistaken for a failure of
    // the action.
    done(failure);
}

} // namespace

OverrideForm::OverrideForm(const AssemblyOrder &order, KdsScreen &screen, QObject *parent)
    : QObject(parent)
    , m_orderId(order.orderId)
    , m_screen(&screen)
{
    // The form keeps the order's id but not the order, so these texts describe the moment the form
    // was made and don't follow later changes.
    const Strings &s = screen.strings();
    m_title = s.overrideTitle(order.number);
    QStringList notReady;
    for (const AssemblyStation &station : order.stations)
        if (station.status != u"STATION_READY")
            notReady << shownText(station.name);
    if (!notReady.isEmpty())
        m_notReady = s.notReady(notReady.join(QStringLiteral(", ")));
    QStringList unchecked;
    for (const AssemblyItem &item : order.items)
        if (!item.checked)
            unchecked << shownText(item.name);
    if (!unchecked.isEmpty())
        m_notChecked = s.notChecked(unchecked.join(QStringLiteral(", ")));
}

void OverrideForm::setLogin(const QString &login)
{
    if (login == m_login)
        return;
    m_login = login;
    emit changed();
}

void OverrideForm::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit changed();
}

void OverrideForm::setReason(const QString &reason)
{
    // Cut before the comparison: a text of 503 characters is kept as its first 500, and one that
    // differs from the stored reason just beyond the limit emits nothing.
    const QString limited = reason.left(reasonLimit());
    if (limited == m_reason)
        return;
    m_reason = limited;
    emit changed();
}

bool OverrideForm::valid(const QString &login, const QString &password, const QString &reason)
{
    // The password is not trimmed, since spaces may belong to it. A reason of \" ab \" trims to 2
    // characters and is refused, while \"abc\" passes.
    return !login.trimmed().isEmpty() && !password.isEmpty() && reason.trimmed().size() > 2;
}

void OverrideForm::submit()
{
    if (!canSubmit() || !m_screen)
        return;
    // Set before the call starts, so a second tap fails canSubmit while the first submission runs.
    m_busy = true;
    m_error.clear();
    emit changed();
    // The form may be destroyed while the call runs; the guarded pointer turns the late answer
    // into a no-op.
    QPointer<OverrideForm> self = this;
    auto finish = [self](std::exception_ptr failure) {
        if (!self)
            return;
        self->m_busy = false;
        if (failure && self->m_screen)
            self->m_error = errorText(failure, self->m_screen->strings());
        emit self->changed();
        if (!failure)
            emit self->succeeded();
    };
    reportEnd(m_screen->controller().overrideReady(m_orderId, m_login, m_password, m_reason), finish);
}
