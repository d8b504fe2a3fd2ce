/*
 * Registers handlers that make a listener misbehave on request. A handler reads the JSON body and
 * acts on c.target, the listener the request is aimed at; the live event and the clock go through
 * c.server instead. Standing faults are switched by /faults, while /faults/rules adds rules, each
 * with its own action, and the two are undone by separate routes. Most handlers finish their work
 * before they answer, but /stop puts its work on a timer.
 */
#include "devserver/control_table.h"

#include "devserver/dev_server.h"
#include "devserver/texts.h"
#include "devserver/time_text.h"

#include <QJsonDocument>
#include <QTimer>

namespace devserver {

namespace {

// Matches the whole name, case included. An unknown or empty name gives nullopt, which the rule
// handler turns into a validation error.
std::optional<FaultRule::Action> actionOf(const QString &name)
{
    using A = FaultRule::Action;
    static const QHash<QString, A> actions{{QStringLiteral("delay"), A::delay},
                                           {QStringLiteral("hang"), A::hang},
                                           {QStringLiteral("drop"), A::drop},
                                           {QStringLiteral("gateway"), A::gateway},
                                           {QStringLiteral("status"), A::status},
                                           {QStringLiteral("nonJson"), A::nonJson},
                                           {QStringLiteral("applyThenHang"), A::applyThenHang},
                                           {QStringLiteral("applyThenDrop"), A::applyThenDrop}};
    const auto found = actions.constFind(name);
    if (found == actions.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

// Faults of a listener, stopping and starting it, its live channel, and the server's clock.
void addFaultControls(ControlTable &table)
{
    table.add("POST", "^/faults$", [](ControlContext &c) {
        Faults &faults = c.target->faults();
        // A key that is left out keeps its present setting, so one request can change one fault
        // and leave the rest. A key that is present with the wrong type still counts: toInt and
        // toBool then give 0 and false.
        if (c.body.contains(QStringLiteral("delayMs")))
            faults.setDelay(c.body.value(QStringLiteral("delayMs")).toInt());
        if (c.body.contains(QStringLiteral("hang")))
            faults.setHang(c.body.value(QStringLiteral("hang")).toBool());
        if (c.body.contains(QStringLiteral("gateway")))
            faults.setGateway(c.body.value(QStringLiteral("gateway")).toInt());
        if (c.body.contains(QStringLiteral("nonJson")))
            faults.setNonJson(c.body.value(QStringLiteral("nonJson")).toBool());
        if (c.body.contains(QStringLiteral("dateHeader")))
            faults.setDateHeader(c.body.value(QStringLiteral("dateHeader")).toString().toLatin1());
        // edgeCutOffTaskSteps is read together with edgeCutOff. Sent alone it changes nothing, and
        // left out beside edgeCutOff it goes in as false.
        if (c.body.contains(QStringLiteral("edgeCutOff")))
            faults.setEdgeCutOff(c.body.value(QStringLiteral("edgeCutOff")).toBool(),
                                 c.body.value(QStringLiteral("edgeCutOffTaskSteps")).toBool());
        if (c.body.contains(QStringLiteral("refuseLiveAuth")))
            faults.setRefuseLiveAuth(c.body.value(QStringLiteral("refuseLiveAuth")).toBool());
        if (c.body.contains(QStringLiteral("liveSilent")))
            faults.setLiveSilent(c.body.value(QStringLiteral("liveSilent")).toBool());
        if (c.body.contains(QStringLiteral("rejectLiveUpgrade")))
            faults.setRejectLiveUpgrade(c.body.value(QStringLiteral("rejectLiveUpgrade")).toBool());
        return controlOk();
    });
    table.add("POST", "^/faults/reset$", [](ControlContext &c) {
        c.target->faults().reset();
        return controlOk();
    });
    table.add("POST", "^/faults/rules$", [](ControlContext &c) {
        // Checked before the rule is built, so a refused request adds nothing. A missing action
        // reads as an empty string and is refused the same way.
        const auto action = actionOf(c.body.value(QStringLiteral("action")).toString());
        if (!action)
            throw ApiError::validation({{QStringLiteral("action"), QStringLiteral("INVALID"), texts::fieldInvalid}});
        FaultRule rule;
        rule.action = *action;
        rule.method = c.body.value(QStringLiteral("method")).toString().toLatin1();
        rule.path = c.body.value(QStringLiteral("path")).toString();
        // Left out, status becomes 503, delayMs 0 and times -1; an explicit times of 0 is passed
        // on as 0.
        rule.status = c.body.value(QStringLiteral("status")).toInt(503);
        rule.delayMs = c.body.value(QStringLiteral("delayMs")).toInt();
        rule.times = c.body.value(QStringLiteral("times")).toInt(-1);
        const QJsonValue replyBody = c.body.value(QStringLiteral("body"));
        // An object or array is sent as compact JSON and the rule keeps its own default
        // contentType, so a contentType in the request has no effect here.
        if (replyBody.isObject() || replyBody.isArray()) {
            rule.body = replyBody.isObject() ? QJsonDocument(replyBody.toObject()).toJson(QJsonDocument::Compact)
                                             : QJsonDocument(replyBody.toArray()).toJson(QJsonDocument::Compact);
        } else {
            // A string goes out as its raw UTF-8 bytes, which lets a rule answer with text that is
            // not JSON. A number, a bool or a missing body gives an empty one.
            rule.body = replyBody.toString().toUtf8();
            rule.contentType = c.body.value(QStringLiteral("contentType")).toString(QStringLiteral("text/plain; charset=utf-8")).toLatin1();
        }
        return controlOk({{QStringLiteral("id"), c.target->faults().addRule(rule)}});
    });
    table.add("POST", "^/faults/rules/clear$", [](ControlContext &c) {
        c.target->faults().clearRules();
        return controlOk();
    });
    table.add("POST", "^/stop$", [](ControlContext &c) {
        const int forMs = c.body.value(QStringLiteral("forMs")).toInt();
        // Stopped after this answer is written, started again after forMs when given.
        HttpFront *target = c.target;
        // The lambda copies target and forMs because c is a reference that belongs to this call.
        // Passing target as the timer's context drops the pending call if the listener is
        // destroyed first. With forMs 2000 the listener stops after about 50 ms and resumes about
        // 2000 ms later; with 0 or no forMs it stays down until it is started again, as /start
        // does.
        QTimer::singleShot(50, target, [target, forMs] {
            target->stopListening();
            if (forMs > 0)
                QTimer::singleShot(forMs, target, [target] { target->resumeListening(); });
        });
        return controlOk();
    });
    table.add("POST", "^/start$", [](ControlContext &c) {
        QString error;
        // The text that resumeListening leaves in error is what the caller gets with the 500.
        if (!c.target->resumeListening(&error))
            throw ApiError(500, QStringLiteral("INTERNAL_ERROR"), {error, error});
        return controlOk();
    });
    table.add("POST", "^/live/close$", [](ControlContext &c) {
        c.target->realtime().closeAll(c.body.value(QStringLiteral("deviceId")).toString());
        return controlOk();
    });
    table.add("POST", "^/live/garbage$", [](ControlContext &c) {
        // The default text is deliberately broken JSON. An empty string sent as text is kept,
        // since the default replaces only a value that is not a string.
        c.target->realtime().sendGarbage(c.body.value(QStringLiteral("text")).toString(QStringLiteral("not json {")),
                                       c.body.value(QStringLiteral("deviceId")).toString());
        return controlOk();
    });
    table.add("POST", "^/live/event$", [](ControlContext &c) {
        c.server.pushLiveEvent(c.body.value(QStringLiteral("deviceId")).toString());
        return controlOk();
    });
    table.add("POST", "^/clock$", [](ControlContext &c) {
        // Read as a double because toInt covers 32 bits: 30 days is 2592000000 ms, which toInt
        // would turn into 0. The cast drops any fraction, and the answer reads the time after the
        // shift.
        c.server.shiftClock(qint64(c.body.value(QStringLiteral("offsetMs")).toDouble()));
        return controlOk({{QStringLiteral("now"), isoText(c.network.now())}});
    });
}

} // namespace devserver
