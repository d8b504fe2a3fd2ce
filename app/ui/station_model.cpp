#include "app/ui/station_model.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/rules.h"
#include "app/state/kds_controller.h"
#include "app/ui/card_menu.h"
#include "app/ui/kds_format.h"
#include "app/ui/kds_screen.h"

#include <QJSEngine>

namespace {

// The task of that id among the active ones and the cancelled ones not yet dismissed; null when
// the station shows no such card.
const KitchenTask *shownTask(const KdsController &controller, const QString &taskId,
                             QList<KitchenTask> &cancelledToSee)
{
    for (const KitchenTask &task : controller.queue().active)
        if (task.id == taskId)
            return &task;
    cancelledToSee = controller.cancelledToSee();
    for (const KitchenTask &task : cancelledToSee)
        if (task.id == taskId)
            return &task;
    return nullptr;
}

} // namespace

StationModel::StationModel(QObject *parent)
    : QObject(parent)
    , m_cards(new CardListModel(this))
    , m_dishRows(new DishListModel(this))
    , m_totals(new TotalsModel(this))
{
    // Only the interval is set here; start() sets the timer running. The look timer is single-shot
    // because redraw() works out a new delay each time.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &StationModel::tick);
    m_lookTimer.setSingleShot(true);
    connect(&m_lookTimer, &QTimer::timeout, this, &StationModel::redraw);
}

StationModel::~StationModel() = default;

void StationModel::componentComplete()
{
    m_complete = true;
    start();
}

void StationModel::setScreen(KdsScreen *screen)
{
    if (screen == m_screen)
        return;
    // The old controller must be let go before m_screen changes, or its changes would still
    // trigger redraws for the new screen.
    if (m_controllerConnection)
        disconnect(m_controllerConnection);
    m_screen = screen;
    emit screenChanged();
    start();
}

void StationModel::start()
{
    // Called from both setScreen() and componentComplete(); whichever comes second gets past this
    // check, so the connection is made once per screen.
    if (!m_screen || !m_complete)
        return;
    m_controllerConnection = connect(&m_screen->controller(), &KdsController::changed, this, &StationModel::redraw);
    redraw();
    m_timer.start();
}

void StationModel::setMode(int mode)
{
    if (mode != Orders && mode != Dishes)
        return;
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

bool StationModel::showsCard(const QString &taskId) const
{
    return m_cards->card(taskId) != nullptr;
}

void StationModel::redraw()
{
    if (!m_screen)
        return;
    ++m_redraws;
    const KdsController &c = m_screen->controller();
    const Strings &s = m_screen->strings();
    const QDateTime now = kdsNow();
    const StationQueue &q = c.queue();

    QList<CardView> cards;
    const QList<KitchenTask> cancelled = c.cancelledToSee();
    cards.reserve(cancelled.size() + q.active.size());
    for (const KitchenTask &task : cancelled)
        cards.append(cardViewOf(task, now, q.orderReadyBy, s));
    for (const KitchenTask &task : q.active)
        cards.append(cardViewOf(task, now, q.orderReadyBy, s));
    m_cards->sync(cards);

    const QList<OpenDish> open = openDishes(q.active);
    QList<DishView> rows;
    rows.reserve(open.size());
    for (const OpenDish &dish : open)
        rows.append(dishRowOf(dish, now, s));
    m_dishRows->sync(rows);
    m_totals->sync(dishTotals(open));

    const qint64 dishesBefore = m_dishesCount;
    const int ordersBefore = m_ordersCount;
    const bool joinBefore = m_showJoinLine;
    const QString joinTextBefore = m_joinLineText;
    const QString messageBefore = m_message;
    const bool onlineBefore = m_online;
    const QString offlineBefore = m_offlineText;
    m_dishesCount = portions(open);
    m_ordersCount = int(cards.size());
    m_showJoinLine = c.device() && c.staff().isEmpty();
    m_joinLineText = s.nobodyOnLine() + QStringLiteral(". ") + s.joinLineHint();
    m_message = c.message().value_or(QString());
    m_online = c.online();
    m_offlineText = s.offlinePanel(hhmm(c.updatedAt()), c.pending().size());
    const bool scalarsChanged = dishesBefore != m_dishesCount || ordersBefore != m_ordersCount
        || joinBefore != m_showJoinLine || joinTextBefore != m_joinLineText
        || messageBefore != m_message || onlineBefore != m_online || offlineBefore != m_offlineText
        || m_redraws == 1;
    m_lastTimes = stationTimes(q.active, now);

    QList<KitchenTask> all = cancelled;
    all += q.active;
    const auto next = nextLookChange(all, now);
    if (next)
        m_lookTimer.start(int(std::clamp<qint64>(now.msecsTo(*next) + 1, 1, 24 * 3600 * 1000)));
    else
        m_lookTimer.stop();
    if (scalarsChanged)
        emit changed();
    emit redrawn();
}

void StationModel::tick()
{
    if (!m_screen)
        return;
    if (stationTimes(m_screen->controller().queue().active, kdsNow()) != m_lastTimes)
        redraw();
}

// The task is looked up again by id because the card may have gone, or its dishes become
// untappable, since it was drawn. An unknown item key does nothing.
void StationModel::tapDish(const QString &taskId, const QString &itemKey)
{
    if (!m_screen)
        return;
    KdsController &c = m_screen->controller();
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(c, taskId, cancelled);
    if (!task || !dishesTappable(*task))
        return;
    for (const TaskItem &item : task->items)
        if (item.key() == itemKey) {
            m_screen->run(this, c.markDish(*task, item));
            return;
        }
}

void StationModel::orderReady(const QString &taskId)
{
    if (!m_screen)
        return;
    KdsController &c = m_screen->controller();
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(c, taskId, cancelled);
    // Checked again at the tap, as the queue may have changed since the button was drawn.
    if (!task || !kitchenSaysOrderReady(*task, c.queue().orderReadyBy))
        return;
    m_screen->run(this, c.orderReady(*task));
}

CardMenu *StationModel::cardMenu(const QString &taskId)
{
    if (!m_screen)
        return nullptr;
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(m_screen->controller(), taskId, cancelled);
    if (!task)
        return nullptr;
    auto *menu = new CardMenu(*task, *m_screen, this);
    QJSEngine::setObjectOwnership(menu, QJSEngine::JavaScriptOwnership);
    return menu;
}
