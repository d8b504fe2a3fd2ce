/*
 * Holds an address being edited and hands it to the caller's save function, one save at a time.
 * The saving mark set before the wait blocks both a second save and a cancel until the reply
 * arrives.
 */
#include "kit/connect/ui/connection_form.h"

#include "kit/connect/short_address.h"

#include <QPointer>

KelmarConnectionForm::KelmarConnectionForm(const QString &current, Save save, QObject *parent)
    : QObject(parent)
    , m_save(std::move(save))
    , m_address(current.trimmed().isEmpty() ? QString() : kelmarShortAddress(current))
{
}

void KelmarConnectionForm::setAddress(const QString &text)
{
    if (text == m_address)
        return;
    m_address = text;
    emit changed();
}

void KelmarConnectionForm::save()
{
    if (m_saving)
        return;
    run(m_address);
}

void KelmarConnectionForm::cancel()
{
    if (m_saving)
        return;
    emit finished(false);
}

QCoro::Task<void> KelmarConnectionForm::run(QString address)
{
    m_saving = true;
    m_error.clear();
    emit changed();
    const QPointer<KelmarConnectionForm> self(this);
    // The local copy outlives the form, which may be destroyed during the wait.
    auto save = m_save;
    const std::optional<QString> error = co_await save(address);
    if (!self)
        co_return;
    m_saving = false;
    m_error = error.value_or(QString());
    // Announced before finished, so its listeners find the saving mark already cleared.
    emit changed();
    if (!error)
        emit finished(true);
}
