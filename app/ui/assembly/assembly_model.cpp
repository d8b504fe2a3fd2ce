#include "app/ui/assembly/assembly_model.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/state/kds_controller.h"
#include "app/ui/assembly/assembly_menu.h"
#include "app/ui/core/kds_format.h"

#include <QJSEngine>

AssemblyModel::AssemblyModel(QObject *parent)
    : ScreenFollower(ScreenFollower::Language::Followed, parent)
    , m_cards(new AssemblyListModel(this))
{
    m_lateTimer.setSingleShot(true);
    connect(&m_lateTimer, &QTimer::timeout, this, &AssemblyModel::redraw);
}

AssemblyModel::~AssemblyModel() = default;

void AssemblyModel::redraw()
{
    if (!screen())
        return;
    ++m_redraws;
    const KdsController &c = screen()->controller();
    const Strings &s = screen()->strings();
    const QDateTime now = kdsNow();
    QList<AssemblyCardView> cards;
    cards.reserve(c.assembly().size());
    for (const AssemblyOrder &order : c.assembly())
        cards.append(assemblyCardOf(order, now, s));
    const int countBefore = m_cards->rowCount();
    m_cards->sync(cards);

    const QString countsBefore = m_countsText;
    const QString messageBefore = m_message;
    const bool onlineBefore = m_online;
    const QString offlineBefore = m_offlineText;
    m_countsText = assemblyCountsText(c.assembly(), s);
    m_message = c.message().value_or(QString());
    m_online = c.online();
    m_offlineText = s.offlineAssembly(hhmm(c.updatedAt()));

    if (const auto next = nextAssemblyLateness(c.assembly(), now))
        m_lateTimer.start(int(std::clamp<qint64>(now.msecsTo(*next) + 1, 1, 24 * 3600 * 1000)));
    else
        m_lateTimer.stop();
    if (countBefore != m_cards->rowCount() || countsBefore != m_countsText || messageBefore != m_message
        || onlineBefore != m_online || offlineBefore != m_offlineText || m_redraws == 1)
        emit changed();
    emit redrawn();
}

const AssemblyOrder *AssemblyModel::order(const QString &orderId) const
{
    if (!screen())
        return nullptr;
    for (const AssemblyOrder &o : screen()->controller().assembly())
        if (o.orderId == orderId)
            return &o;
    return nullptr;
}

void AssemblyModel::tapLine(const QString &orderId, const QString &itemId)
{
    const AssemblyOrder *o = order(orderId);
    if (!o)
        return;
    for (const AssemblyItem &item : o->items) {
        if (item.id != itemId)
            continue;
        if (!item.checked && !o->waitsFor(item).isEmpty())
            return;
        screen()->run(this, screen()->controller().check(orderId, itemId, !item.checked));
        return;
    }
}

void AssemblyModel::readyForPickup(const QString &orderId)
{
    const AssemblyOrder *o = order(orderId);
    if (!o || !o->canMarkReady)
        return;
    screen()->run(this, screen()->controller().readyForPickup(orderId));
}

AssemblyMenu *AssemblyModel::cardMenu(const QString &orderId)
{
    const AssemblyOrder *o = order(orderId);
    if (!o)
        return nullptr;
    auto *menu = new AssemblyMenu(*o, *screen(), this);
    QJSEngine::setObjectOwnership(menu, QJSEngine::JavaScriptOwnership);
    return menu;
}

void AssemblyModel::follow()
{
    redraw();
}
