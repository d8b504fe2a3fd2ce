/*
 * Derives the badge and the undo state from the controller on each read, so nothing but the clock
 * text is stored. Since both also change with time alone, each follow() arms single-shot timers
 * for the next such moment, and their timeout runs follow() again. The clock ticks separately and
 * has its own signal.
 */
#include "app/ui/sheets/top_bar_model.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_screen.h"

#include <algorithm>

namespace {

constexpr qint64 staleMsecs = 30'000;

int clampedDelay(qint64 msecs)
{
    // Qt takes the interval as an int. A wait cut to 24 hours is harmless, since follow() then
    // arms the timer for the rest.
    return int(std::clamp<qint64>(msecs, 0, 24LL * 3600 * 1000));
}

} // namespace

TopBarModel::TopBarModel(QObject *parent)
    : ScreenFollower(ScreenFollower::Language::Followed, parent)
{
    m_clock.setInterval(15'000);
    connect(&m_clock, &QTimer::timeout, this, &TopBarModel::updateClock);
    // A coarse timer may fire a little before the window closes, when the button would still be
    // on: it fires on time, and follow() looks again and waits the rest if any is left.
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_undoTimer, &QTimer::timeout, this, &TopBarModel::follow);
    m_staleTimer.setSingleShot(true);
    connect(&m_staleTimer, &QTimer::timeout, this, &TopBarModel::follow);
}

TopBarModel::~TopBarModel() = default;

void TopBarModel::follow()
{
    if (!screen())
        return;
    const KdsController &c = screen()->controller();
    const QDateTime now = kdsNow();
    // The undo button turns itself off when the window closes.
    m_undoTimer.stop();
    if (const auto until = c.undoUntil(); until && *until > now)
        m_undoTimer.start(clampedDelay(now.msecsTo(*until) + 1));
    // The badge turns stale by itself 30 seconds after the last good refresh.
    m_staleTimer.stop();
    if (!c.live() && c.updatedAt()) {
        // The extra millisecond matters because stale() asks for more than 30,000. Data 12 seconds
        // old gives 18,001 ms; data 40 seconds old gives a negative rest, is stale already and
        // needs no timer.
        const qint64 left = now.msecsTo(c.updatedAt()->addMSecs(staleMsecs)) + 1;
        if (left > 0)
            m_staleTimer.start(clampedDelay(left));
    }
    emit changed();
    emit undoChanged();
}

void TopBarModel::updateClock()
{
    const QString text = hhmm(kdsNow());
    // The tick comes every 15 seconds but the text changes once a minute, so most ticks end here
    // without a signal.
    if (text == m_clockText)
        return;
    m_clockText = text;
    emit clockChanged();
}

QString TopBarModel::title() const
{
    if (!screen() || !screen()->controller().device())
        return {};
    const Strings &s = screen()->strings();
    return screen()->controller().device()->title(s.assemblyTitle(), s.boardTitle());
}

bool TopBarModel::stale() const
{
    if (!screen())
        return false;
    const KdsController &c = screen()->controller();
    return !c.live() && c.updatedAt() && c.updatedAt()->msecsTo(kdsNow()) > staleMsecs;
}

QString TopBarModel::connectionText() const
{
    if (!screen())
        return {};
    const KdsController &c = screen()->controller();
    const Strings &s = screen()->strings();
    // Being offline wins over being stale: the age of the data is shown only while online. An
    // empty text is what turns the dot to online. Reading the time is allowed here because stale()
    // is true only when there is one.
    if (c.online())
        return stale() ? s.dataFrom(hhmm(*c.updatedAt())) : QString();
    QString text = s.noInternet();
    if (!c.pending().isEmpty())
        text += QStringLiteral(" · ") + s.waitingToSend(c.pending().size());
    return text;
}

bool TopBarModel::online() const
{
    // Without a screen the bar counts as online, so it raises no alarm before there is anything to
    // report.
    return !screen() || screen()->controller().online();
}

bool TopBarModel::undoEnabled() const
{
    if (!screen())
        return false;
    const auto until = screen()->controller().undoUntil();
    return until && *until > kdsNow();
}

void TopBarModel::undo()
{
    if (screen())
        screen()->run(this, screen()->controller().undoLastTap(), [this] { emit undone(); });
}

void TopBarModel::started()
{
    // The first tick comes only after a full interval, so the time is set at once.
    updateClock();
    m_clock.start();
    follow();
}
