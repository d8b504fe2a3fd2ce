/*
 * Offers the actions of one assembly order and carries out the chosen one. entryNames decides what
 * the order allows, entries dresses those names with texts and icons for QML, and startAssembly
 * and remakeForm ask entryNames again before they act. The order is a copy, so later changes in
 * the controller do not reach an open menu. Screen and context are guarded pointers: once the
 * screen is gone, the entries are empty and the actions do nothing.
 */
#include "app/ui/assembly/assembly_menu.h"

#include "app/i18n/strings.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/assembly/override_form.h"
#include "app/ui/sheets/remake_form.h"
#include "app/ui/core/shown_text.h"

#include <QJSEngine>

AssemblyMenu::AssemblyMenu(const AssemblyOrder &order, KdsScreen &screen, QObject *context, QObject *parent)
    : QObject(parent)
    , m_order(order)
    , m_screen(&screen)
    , m_context(context)
    , m_title(QStringLiteral("№ ") + QString::number(order.number))
{
}

// An order not yet assembling, with all stations ready, station "s1" open to a remake and
// canMarkReady false, gives "start", "remake:s1", "override". An order that allows none of them
// gives an empty list.
QStringList AssemblyMenu::entryNames(const AssemblyOrder &order)
{
    QStringList names;
    if (!order.assembling() && order.allStationsReady)
        names << QStringLiteral("start");
    // remakeForm relies on this check for the task id when it dereferences remakeTaskId().
    for (const AssemblyStation &station : order.stations)
        if (station.status == u"STATION_READY" && station.remakeTaskId())
            names << QStringLiteral("remake:") + station.stationId;
    if (!order.canMarkReady)
        names << QStringLiteral("override");
    return names;
}

QVariantList AssemblyMenu::entries() const
{
    if (!m_screen)
        return {};
    const Strings &s = m_screen->strings();
    const QString &id = m_order.orderId;
    QVariantList list;
    for (const QString &name : entryNames(m_order)) {
        if (name == u"start") {
            list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("start")},
                                    {QStringLiteral("key"), QStringLiteral("startAssembly-") + id},
                                    {QStringLiteral("text"), s.startAssembly()},
                                    {QStringLiteral("icon"), QStringLiteral("play")},
                                    {QStringLiteral("stationId"), QString()}});
        } else if (name == u"override") {
            list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("override")},
                                    {QStringLiteral("key"), QStringLiteral("override-") + id},
                                    {QStringLiteral("text"), s.overrideButton()},
                                    {QStringLiteral("icon"), QStringLiteral("warning")},
                                    {QStringLiteral("stationId"), QString()}});
        } else {
            // 7 is the length of "remake:", so "remake:s1" gives "s1"; a change of the prefix in
            // entryNames must be matched here.
            const QString stationId = name.mid(7);
            // The name carries only the id, so the station is looked up again for its shown name.
            // The key holds order and station id, which keeps several remake entries of one card
            // apart.
            for (const AssemblyStation &station : m_order.stations)
                if (station.stationId == stationId)
                    list.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("remake")},
                                            {QStringLiteral("key"), QStringLiteral("remake-") + id + u'-' + stationId},
                                            {QStringLiteral("text"), s.remakeStation(shownText(station.name), m_order.number)},
                                            {QStringLiteral("icon"), QStringLiteral("replay")},
                                            {QStringLiteral("stationId"), stationId}});
        }
    }
    return list;
}

void AssemblyMenu::startAssembly()
{
    if (!m_screen || !entryNames(m_order).contains(QStringLiteral("start")))
        return;
    // The context is the object that opened the menu; if it is gone, the screen stands in for it.
    m_screen->run(m_context ? m_context.data() : m_screen.data(),
                  m_screen->controller().startAssembly(m_order.orderId));
}

RemakeForm *AssemblyMenu::remakeForm(const QString &stationId)
{
    if (!m_screen || !entryNames(m_order).contains(QStringLiteral("remake:") + stationId))
        return nullptr;
    for (const AssemblyStation &station : m_order.stations) {
        if (station.stationId != stationId)
            continue;
        const QString taskId = *station.remakeTaskId();
        const Strings &s = m_screen->strings();
        // The callback holds its own guarded pointers and the task id rather than this menu,
        // because the form may outlive the menu.
        QPointer<KdsScreen> screen = m_screen;
        QPointer<QObject> context = m_context;
        auto *form = new RemakeForm(m_order.number, {}, s.remakeStation(shownText(station.name), m_order.number), s,
                                    [screen, context, taskId](const QString &reason) {
                                        if (!screen)
                                            return;
                                        screen->run(context ? context.data() : screen.data(),
                                                    screen->controller().remakeFromAssembly(taskId,
                                                                                        reason));
                                    });
        // Hands the form over to the QML engine, so QML must keep a reference to it while the
        // sheet is open.
        QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
        return form;
    }
    return nullptr;
}

OverrideForm *AssemblyMenu::overrideForm()
{
    // The same condition under which entryNames offers "override".
    if (!m_screen || m_order.canMarkReady)
        return nullptr;
    auto *form = new OverrideForm(m_order, *m_screen);
    QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
    return form;
}
