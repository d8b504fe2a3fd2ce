/*
 * Runs the maker and keeps its outcome as a state, which note() puts into words at each read. Only
 * the maker's callback leads out of busy.
 */
#include "app/ui/core/support_bundle_model.h"

#include "app/i18n/strings.h"

#include <QDir>
#include <QPointer>

SupportBundleModel::SupportBundleModel(std::function<const Strings &()> strings, QObject *parent)
    : QObject(parent)
    , m_strings(std::move(strings))
{
}

void SupportBundleModel::setMaker(Maker maker)
{
    m_maker = std::move(maker);
    emit changed();
}

QString SupportBundleModel::label() const
{
    return m_strings().common().supportBundle();
}

QString SupportBundleModel::note() const
{
    const KelmarStrings &common = m_strings().common();
    switch (m_state) {
    case State::idle:
        return {};
    case State::busy:
        return common.supportBundleBusy();
    case State::saved:
        return common.supportBundleSaved() + QStringLiteral(": ") + QDir::toNativeSeparators(m_path);
    case State::failed:
        return common.supportBundleFailed();
    }
    return {};
}

void SupportBundleModel::make()
{
    if (!m_maker || m_state == State::busy)
        return;
    // Busy is set before the maker runs, so a maker that finishes at once does not have its result
    // overwritten.
    m_state = State::busy;
    m_path.clear();
    emit changed();
    // The bundle may be finished after this model is gone, hence the QPointer.
    m_maker([self = QPointer<SupportBundleModel>(this)](bool ok, const QString &pathOrReason) {
        if (!self)
            return;
        self->m_state = ok ? State::saved : State::failed;
        // The reason for a failure is not kept; note() shows a general text.
        self->m_path = ok ? pathOrReason : QString();
        emit self->changed();
    });
}
