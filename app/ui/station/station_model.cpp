#include "app/ui/station/station_model.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/codes.h"
#include "app/kitchen/rules.h"
#include "app/state/kds_controller.h"
#include "app/ui/station/card_menu.h"
#include "app/ui/core/kds_format.h"
#include "app/ui/core/kds_screen.h"

#include <QJSEngine>

#include <algorithm>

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
    : ScreenFollower(ScreenFollower::Language::Ignored, parent)
    , m_cards(new CardListModel(this))
    , m_dishRows(new DishListModel(this))
    , m_totals(new TotalsModel(this))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &StationModel::tick);
    m_lookTimer.setSingleShot(true);
    connect(&m_lookTimer, &QTimer::timeout, this, &StationModel::redraw);
}

StationModel::~StationModel() = default;

void StationModel::setMode(int mode)
{
    if (mode != Orders && mode != Dishes)
        return;
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The view about to be shown is brought up to date before it appears.
    if (screen()) {
        const QDateTime now = kdsNow();
        if (m_mode == Dishes)
            syncDishes(now);
        else
            syncCards(now);
    }
    emit modeChanged();
    // The hidden dishes view keeps nothing.
    if (m_mode == Orders) {
        m_dishRows->sync({});
        m_totals->sync({});
    }
}

bool StationModel::showsCard(const QString &taskId) const
{
    if (!screen())
        return false;
    QList<KitchenTask> cancelled;
    return shownTask(screen()->controller(), taskId, cancelled) != nullptr;
}

void StationModel::syncCards(const QDateTime &now)
{
    const KdsController &c = screen()->controller();
    const Strings &s = screen()->strings();
    const StationQueue &q = c.queue();
    const QList<KitchenTask> cancelled = c.cancelledToSee();
    // A card is built again only when its task changed, or what else it is drawn from (the
    // order's ready-by station, the language, its look by the clock); every other card keeps the
    // view it shows with its timer brought to now, so its row is not touched.
    const bool sameInputs = m_builtWith == &s && m_builtReadyBy == q.orderReadyBy;
    QHash<QString, KitchenTask> built;
    built.reserve(cancelled.size() + q.active.size());
    QList<CardView> cards;
    cards.reserve(cancelled.size() + q.active.size());
    int row = 0;
    const auto visit = [&](const KitchenTask &task) {
        const CardView *shown = nullptr;
        if (sameInputs) {
            // The rows follow the controller's order; a task found elsewhere is looked up.
            if (row >= m_cards->rowCount() || m_cards->viewAt(row).taskId != task.id)
                row = m_cards->indexOfKey(QStringLiteral("task-") + task.id);
            if (row >= 0) {
                const auto before = m_builtFrom.constFind(task.id);
                const CardView &view = m_cards->viewAt(row);
                if (before != m_builtFrom.cend() && *before == task && cardState(task, now) == view.state
                    && task.waitingAt(now) == view.onHold)
                    shown = &view;
                ++row;
            } else {
                row = 0;
            }
        }
        if (shown) {
            cards.append(*shown);
            cards.last().timer = elapsedText(task, now);
        } else {
            cards.append(cardViewOf(task, now, q.orderReadyBy, s));
            ++m_cardBuilds;
        }
        built.insert(task.id, task);
    };
    for (const KitchenTask &task : cancelled)
        visit(task);
    for (const KitchenTask &task : q.active)
        visit(task);
    m_cards->sync(cards);
    m_focusBefore = focusHistory(m_focusBefore, focusCards());
    m_builtFrom = std::move(built);
    m_builtWith = &s;
    m_builtReadyBy = q.orderReadyBy;
}

void StationModel::syncDishes(const QDateTime &now)
{
    const Strings &s = screen()->strings();
    const QList<OpenDish> open = openDishes(screen()->controller().queue().active);
    QList<DishView> rows;
    rows.reserve(open.size());
    for (const OpenDish &dish : open)
        rows.append(dishRowOf(dish, now, s));
    m_dishRows->sync(rows);
    m_totals->sync(dishTotals(open));
}

void StationModel::redraw()
{
    if (!screen())
        return;
    ++m_redraws;
    const KdsController &c = screen()->controller();
    const Strings &s = screen()->strings();
    const QDateTime now = kdsNow();
    const StationQueue &q = c.queue();

    const QList<KitchenTask> cancelled = c.cancelledToSee();
    if (m_mode == Dishes)
        syncDishes(now);
    else
        syncCards(now);

    const qint64 dishesBefore = m_dishesCount;
    const int ordersBefore = m_ordersCount;
    const bool joinBefore = m_showJoinLine;
    const QString joinTextBefore = m_joinLineText;
    const QString messageBefore = m_message;
    const bool onlineBefore = m_online;
    const QString offlineBefore = m_offlineText;
    m_dishesCount = openPortions(q.active);
    m_ordersCount = int(cancelled.size() + q.active.size());
    m_showJoinLine = c.device() && c.staff().isEmpty();
    m_joinLineText = s.nobodyOnLine() + QStringLiteral(". ") + s.joinLineHint();
    m_message = c.message().value_or(QString());
    m_online = c.online();
    m_offlineText = s.offlinePanel(hhmm(c.updatedAt()), c.pending().size());
    const bool scalarsChanged = dishesBefore != m_dishesCount || ordersBefore != m_ordersCount
        || joinBefore != m_showJoinLine || joinTextBefore != m_joinLineText
        || messageBefore != m_message || onlineBefore != m_online || offlineBefore != m_offlineText
        || m_redraws == 1;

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
    if (!screen())
        return;
    // Timers run only while there are active tasks; an idle screen is never touched.
    if (screen()->controller().queue().active.isEmpty())
        return;
    const QDateTime now = kdsNow();
    const bool changed = m_mode == Dishes ? tickDishes(now) : tickCards(now);
    if (!changed)
        return;
    ++m_redraws;
    emit redrawn();
}

bool StationModel::tickCards(const QDateTime &now)
{
    const KdsController &c = screen()->controller();
    const StationQueue &q = c.queue();
    const QList<KitchenTask> cancelled = c.cancelledToSee();
    bool changed = false;
    int row = 0;
    const auto visit = [&](const KitchenTask &task) {
        // The rows follow the controller's order; a task found elsewhere (or not at all) is looked up.
        if (row >= m_cards->rowCount() || m_cards->viewAt(row).taskId != task.id) {
            const int at = m_cards->indexOfKey(QStringLiteral("task-") + task.id);
            if (at < 0)
                return;
            row = at;
        }
        const CardView &shown = m_cards->viewAt(row);
        if (cardState(task, now) != shown.state || task.waitingAt(now) != shown.onHold) {
            changed |= m_cards->update(row, cardViewOf(task, now, q.orderReadyBy, screen()->strings()));
            ++m_cardBuilds;
        } else {
            changed |= m_cards->setTimer(row, elapsedText(task, now));
        }
        ++row;
    };
    for (const KitchenTask &task : cancelled)
        visit(task);
    for (const KitchenTask &task : q.active)
        visit(task);
    return changed;
}

bool StationModel::tickDishes(const QDateTime &now)
{
    const QList<DishView> &rows = m_dishRows->rows();
    bool changed = false;
    int row = 0;
    for (const KitchenTask &task : screen()->controller().queue().active) {
        if (task.status != kds::taskStatus::queued && task.status != kds::taskStatus::cooking)
            continue;
        std::optional<QString> timer;
        KdsColor ink = KdsColor::ink;
        for (const TaskItem &item : task.items) {
            if (item.ready())
                continue;
            const QString itemKey = item.key();
            if (row >= rows.size() || rows.at(row).taskId != task.id || rows.at(row).itemKey != itemKey) {
                const int at = m_dishRows->indexOfKey(QStringLiteral("row-") + task.id + u'-' + itemKey);
                if (at < 0)
                    continue;
                row = at;
            }
            if (!timer) {
                timer = elapsedText(task, now);
                ink = dishTimerInk(cardState(task, now));
            }
            changed |= m_dishRows->setTimer(row, *timer, ink);
            ++row;
        }
    }
    return changed;
}

void StationModel::tapDish(const QString &taskId, const QString &itemKey)
{
    if (!screen())
        return;
    KdsController &c = screen()->controller();
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(c, taskId, cancelled);
    if (!task || !dishesTappable(*task))
        return;
    for (const TaskItem &item : task->items)
        if (item.key() == itemKey) {
            const bool readies = item.status == kds::dishStatus::cooking;
            screen()->run(this, c.markDish(*task, item));
            if (readies)
                emit dishReadied(QStringLiteral("task-") + taskId, QStringLiteral("dish-") + taskId + u'-' + itemKey);
            return;
        }
}

namespace {

// The taps of a bump, one after another; stops at the first that fails (shown by the screen).
QCoro::Task<void> bumpSteps(QPointer<KdsScreen> screen, QString taskId, QStringList itemKeys)
{
    for (const QString &itemKey : itemKeys) {
        if (!screen)
            co_return;
        KdsController &c = screen->controller();
        QList<KitchenTask> cancelled;
        const KitchenTask *task = shownTask(c, taskId, cancelled);
        if (!task || !dishesTappable(*task))
            co_return;
        const auto item = std::find_if(task->items.cbegin(), task->items.cend(),
                                       [&](const TaskItem &i) { return i.key() == itemKey; });
        if (item == task->items.cend() || item->ready())
            continue;
        QCoro::Task<void> step = c.markDish(*task, *item);
        co_await step;
    }
}

} // namespace

void StationModel::bumpCard(const QString &taskId)
{
    if (!screen())
        return;
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(screen()->controller(), taskId, cancelled);
    if (!task || !dishesTappable(*task))
        return;
    QStringList keys;
    for (const TaskItem &item : task->items)
        if (!item.ready())
            keys.append(item.key());
    if (!keys.isEmpty())
        screen()->run(this, bumpSteps(screen(), taskId, keys));
}

QList<FocusCard> StationModel::focusCards() const
{
    QList<FocusCard> cards;
    cards.reserve(m_cards->rowCount());
    for (int row = 0; row < m_cards->rowCount(); ++row) {
        const CardView &view = m_cards->viewAt(row);
        FocusCard card{view.key, {}};
        for (const DishView &dish : view.dishes)
            if (dish.tappable && !dish.ready)
                card.controls.append(dish.key);
        if (card.controls.isEmpty())
            card.controls.append(QStringLiteral("menu-") + view.taskId);
        cards.append(card);
    }
    return cards;
}

QVariantMap StationModel::focusAfter(const QString &card, const QString &control) const
{
    return focusSuccessor(m_focusBefore, focusCards(), card, control).toMap();
}

QVariantMap StationModel::focusNext(const QString &card, const QString &control) const
{
    const QList<FocusCard> now = focusCards();
    return focusSuccessor(now, now, card, control, FocusLeaves::Done).toMap();
}

QVariantMap StationModel::focusOf(int row) const
{
    return firstControlOf(focusCards(), row).toMap();
}

QVariantMap StationModel::keyAction(int action, int place, const QString &focusedCard, double contentX,
                                    double viewWidth, double cardWidth, double spacing)
{
    if (!screen())
        return {};
    const KdsKeyMeaning meaning{KdsKeyAction(action), place};
    const int rows = m_mode == Orders ? m_cards->rowCount() : 0;
    const ShownCards shown = shownCards(contentX, viewWidth, cardWidth, spacing, rows);
    const KeyStep step = keyStep(meaning, focusedCard.isEmpty() ? -1 : m_cards->indexOfKey(focusedCard), rows,
                                 shown.first, shown.count);
    const auto view = [this](const char *kind, int row) { return keyStepView(focusCards(), kind, row); };
    switch (step.kind) {
    case KeyStep::Focus:
        return view("focus", step.row);
    case KeyStep::Page:
        return view("page", step.row);
    case KeyStep::Act: {
        const QString taskId = m_cards->viewAt(step.row).taskId;
        if (meaning.action == KdsKeyAction::Menu) {
            QVariantMap map = view("menu", step.row);
            map.insert(QStringLiteral("taskId"), taskId);
            return map;
        }
        if (meaning.action == KdsKeyAction::Bump)
            bumpCard(taskId);
        return {};
    }
    case KeyStep::Undo:
        screen()->run(this, screen()->controller().undoLastTap());
        return {};
    case KeyStep::Mode: {
        setMode(m_mode == Orders ? Dishes : Orders);
        // The focus goes to the first card or dish row of the view now shown.
        QVariantMap map = m_mode == Orders ? firstControlOf(focusCards(), 0).toMap()
                                           : FocusTarget{m_dishRows->rowCount() > 0 ? 0 : -1, m_dishRows->keyAt(0)}.toMap();
        map.insert(QStringLiteral("kind"), QStringLiteral("focus"));
        return map;
    }
    case KeyStep::Nothing:
        break;
    }
    return {};
}

void StationModel::orderReady(const QString &taskId)
{
    if (!screen())
        return;
    KdsController &c = screen()->controller();
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(c, taskId, cancelled);
    if (!task || !kitchenSaysOrderReady(*task, c.queue().orderReadyBy))
        return;
    screen()->run(this, c.orderReady(*task));
}

CardMenu *StationModel::cardMenu(const QString &taskId)
{
    if (!screen())
        return nullptr;
    QList<KitchenTask> cancelled;
    const KitchenTask *task = shownTask(screen()->controller(), taskId, cancelled);
    if (!task)
        return nullptr;
    auto *menu = new CardMenu(*task, *screen(), this);
    QJSEngine::setObjectOwnership(menu, QJSEngine::JavaScriptOwnership);
    return menu;
}

void StationModel::started()
{
    redraw();
    m_timer.start();
}

void StationModel::follow()
{
    redraw();
}

