/*
 * Turns a task's status into the actions its menu offers, describes them for QML, and runs the
 * chosen one. entryNames is the one place that decides: entries adds text and icon to its names,
 * and run refuses a name it does not give. Both read the task copy taken at construction, so a
 * later status change does not alter an open menu. A plain action goes out at once; "problem"
 * hands back a form that sends later.
 */
#include "app/ui/station/card_menu.h"

#include "app/i18n/strings.h"
#include "app/kitchen/codes.h"
#include "app/state/kds_controller.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/station/problem_form.h"
#include "app/ui/station/station_model.h"

#include <QJSEngine>

namespace status = kds::taskStatus;

CardMenu::CardMenu(const KitchenTask &task, KdsScreen &screen, StationModel *station, QObject *parent)
    : QObject(parent)
    , m_task(task)
    , m_screen(&screen)
    , m_station(station)
{
    const Strings &s = screen.strings();
    // The card passes the promised time as the third argument; nullopt keeps the time out of the
    // menu title.
    m_title = s.orderLine(task.orderNumber, s.orderType(task.orderType), std::nullopt);
}

QStringList CardMenu::entryNames(const KitchenTask &task)
{
    // Returns early because the last branch below would otherwise offer "problem" on a cancelled
    // task.
    if (task.status == status::cancelled)
        return {QStringLiteral("cancelSeen")};
    QStringList names;
    // A cooking task gets pause then problem; a queued one gets problem alone.
    if (task.status == status::cooking)
        names << QStringLiteral("pause");
    if (task.status == status::paused)
        names << QStringLiteral("resume");
    if (task.status == status::problem)
        names << QStringLiteral("resolve");
    else
        names << QStringLiteral("problem");
    return names;
}

QVariantList CardMenu::entries() const
{
    // The QPointer turns null when the screen is destroyed, and the texts come from the screen.
    if (!m_screen)
        return {};
    const Strings &s = m_screen->strings();
    QVariantList list;
    for (const QString &name : entryNames(m_task)) {
        QString text;
        QString icon;
        if (name == u"cancelSeen") {
            text = s.cancelSeen();
            icon = QStringLiteral("check");
        } else if (name == u"pause") {
            text = s.pauseAction();
            icon = QStringLiteral("pause");
        } else if (name == u"resume") {
            text = s.resumeAction();
            icon = QStringLiteral("play");
        } else if (name == u"resolve") {
            text = s.resolveAction();
            icon = QStringLiteral("checkCircle");
        } else {
            text = s.problemAction();
            icon = QStringLiteral("warning");
        }
        list.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("key"), name + u'-' + m_task.id},
                                {QStringLiteral("text"), text},
                                {QStringLiteral("icon"), icon},
                                {QStringLiteral("danger"), name == u"problem"}});
    }
    return list;
}

ProblemForm *CardMenu::run(const QString &name)
{
    // QML may pass any string, so the name is checked against what this task's status offers
    // before anything runs.
    if (!m_screen || !entryNames(m_task).contains(name))
        return nullptr;
    KdsScreen *screen = m_screen;
    KdsController &c = screen->controller();
    QObject *context = m_station ? static_cast<QObject *>(m_station.data()) : screen;
    if (name == u"cancelSeen") {
        screen->run(context, c.dismissCancelled(m_task.id));
    } else if (name == u"pause" || name == u"resume" || name == u"resolve") {
        screen->run(context, c.act(m_task.id, name));
    } else if (name == u"problem") {
        // The form can outlive this menu, so the callback captures the guarded pointers and a copy
        // of the id, not this.
        QPointer<StationModel> station = m_station;
        QPointer<KdsScreen> guardScreen = screen;
        const QString taskId = m_task.id;
        auto *form = new ProblemForm(
            m_task, screen->strings(),
            [station, guardScreen, taskId](const QString &code, const std::optional<QString> &comment) {
                // Checked when the cook sends, not when the sheet opens: the card may have left
                // the station meanwhile, and then nothing is sent.
                if (!guardScreen || !station || !station->showsCard(taskId))
                    return;
                QJsonObject body{{QStringLiteral("reason"), code}};
                // Without a comment the field is left out of the body, not sent empty.
                if (comment)
                    body.insert(QStringLiteral("comment"), *comment);
                guardScreen->run(station, guardScreen->controller().act(taskId, QStringLiteral("problem"), body));
            });
        // The form has no parent, so the QML engine has to own it and collects it once nothing
        // refers to it.
        QJSEngine::setObjectOwnership(form, QJSEngine::JavaScriptOwnership);
        return form;
    }
    return nullptr;
}
