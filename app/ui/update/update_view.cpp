#include "app/ui/update/update_view.h"

#include "kit/i18n/kelmar_strings.h"
#include "kit/update/kelmar_update.h"

UpdateView::UpdateView(std::function<const KelmarStrings &()> texts, QObject *parent)
    : QObject(parent)
    , m_texts(std::move(texts))
{
}

void UpdateView::setUpdate(KelmarUpdate *update)
{
    if (update == m_update)
        return;
    if (m_update)
        disconnect(m_update, nullptr, this, nullptr);
    m_update = update;
    if (m_update) {
        connect(m_update, &KelmarUpdate::changed, this, &UpdateView::changed);
        connect(m_update, &KelmarUpdate::progressChanged, this, &UpdateView::progressChanged);
    }
    emit changed();
    emit progressChanged();
}

int UpdateView::state() const
{
    return m_update ? m_update->state() : KelmarUpdate::None;
}

bool UpdateView::barShown() const
{
    if (!m_update || m_update->dismissed() || m_update->launching())
        return false;
    const int s = state();
    return s == KelmarUpdate::Ready || s == KelmarUpdate::Failed || s == KelmarUpdate::Installing;
}

QString UpdateView::barText() const
{
    if (!barShown())
        return {};
    switch (state()) {
    case KelmarUpdate::Ready: return texts().updateAvailable();
    case KelmarUpdate::Failed: return texts().updateFailed();
    default: return texts().updating();
    }
}

QString UpdateView::barButton() const
{
    if (!barShown())
        return {};
    switch (state()) {
    case KelmarUpdate::Ready: return texts().updateNow();
    case KelmarUpdate::Failed: return texts().retry();
    default: return {};
    }
}

bool UpdateView::barLater() const
{
    return barShown() && state() != KelmarUpdate::Installing;
}

bool UpdateView::barBusy() const
{
    return barShown() && state() == KelmarUpdate::Installing;
}

UpdateView::Cover UpdateView::cover() const
{
    if (!m_update)
        return NoCover;
    if (m_update->launching())
        return LaunchCover;
    if (m_update->blocked())
        return RequiredCover;
    return NoCover;
}

QString UpdateView::title() const
{
    switch (cover()) {
    case LaunchCover: return texts().updateInstallingTitle();
    case RequiredCover: return texts().updateRequiredTitle();
    default: return {};
    }
}

QStringList UpdateView::lines() const
{
    QStringList out;
    switch (cover()) {
    case LaunchCover:
        out << texts().updateInstallingText();
        break;
    case RequiredCover:
        out << texts().updateRequiredText();
        if (!m_update->minVersionText().isEmpty())
            out << texts().updateVersions(m_update->version(), m_update->minVersionText());
        if (state() == KelmarUpdate::Failed)
            out << texts().updateDownloadFailed();
        if (busy())
            out << (state() == KelmarUpdate::Installing ? texts().updating() : texts().updateDownloading());
        break;
    case NoCover:
        break;
    }
    return out;
}

bool UpdateView::busy() const
{
    const int s = state();
    return s == KelmarUpdate::Downloading || s == KelmarUpdate::Installing;
}

bool UpdateView::installEnabled() const
{
    return m_update && !busy();
}

bool UpdateView::checkAgainEnabled() const
{
    return m_update && !busy() && !m_update->checkingAgain();
}

double UpdateView::progress() const
{
    return m_update ? m_update->progress() : 0.0;
}

bool UpdateView::progressKnown() const
{
    return state() == KelmarUpdate::Downloading;
}

QString UpdateView::laterText() const { return texts().updateLater(); }
QString UpdateView::installText() const { return texts().updateNow(); }
QString UpdateView::checkAgainText() const { return texts().checkAgain(); }

void UpdateView::barAction()
{
    if (!barShown())
        return;
    if (state() == KelmarUpdate::Ready)
        m_update->install();
    else if (state() == KelmarUpdate::Failed)
        m_update->again();
}

void UpdateView::later()
{
    if (m_update)
        m_update->later();
}

void UpdateView::install()
{
    if (installEnabled())
        m_update->install();
}

void UpdateView::checkAgain()
{
    if (checkAgainEnabled())
        m_update->checkAgain();
}
