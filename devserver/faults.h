#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace devserver {

// One scripted misbehaviour for the requests it matches.
struct FaultRule {
    enum class Action {
        delay,          // answer after delayMs
        hang,           // accept and never answer (nothing is applied)
        drop,           // close the connection without an answer (nothing is applied)
        gateway,        // answer `status` (502/503/504) with an HTML page, as a proxy in front would
        status,         // answer `status` with `body` (JSON envelope or anything else)
        nonJson,        // apply, then answer with the normal status but a body that is not JSON
        applyThenHang,  // apply, then never answer
        applyThenDrop,  // apply, then close the connection without an answer
    };
    Action action = Action::hang;
    QByteArray method;      // empty: every method
    QString path;           // regular expression on the path below the base path; empty: every path
    int status = 503;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    int delayMs = 0;
    int times = -1;         // how many matching requests it takes; -1: until removed
};

// The fault switches of one listener, for tests: reachable in-process and from loopback through "/_control".
class Faults {
public:
    // What to do with one request.
    struct Decision {
        std::optional<FaultRule::Action> action;
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        int delayMs = 0;
    };

    // Every request (not the control endpoint) is answered late, never, or by a "gateway".
    void setDelay(int milliseconds) { delayMs_ = milliseconds; }
    int delay() const { return delayMs_; }
    void setHang(bool on) { hang_ = on; }
    bool hang() const { return hang_; }
    void setGateway(int status) { gateway_ = status; }   // 502, 503 or 504; 0 turns it off
    int gateway() const { return gateway_; }
    void setNonJson(bool on) { nonJson_ = on; }
    bool nonJson() const { return nonJson_; }
    // The "date" header as written: empty for the true date, "-" for none, anything else as given.
    void setDateHeader(const QByteArray &value) { dateHeader_ = value; }
    QByteArray dateHeader() const { return dateHeader_; }
    // A branch edge server cut off from the cloud: dish steps (and task steps when asked) get 503.
    void setEdgeCutOff(bool on, bool taskStepsToo = false)
    {
        edgeCutOff_ = on;
        edgeCutOffTaskSteps_ = on && taskStepsToo;
    }
    bool edgeCutOff() const { return edgeCutOff_; }
    bool edgeCutOffTaskSteps() const { return edgeCutOffTaskSteps_; }

    // The live channel: refuse the auth message (close with 1008), stay silent after it (no "ready"), or refuse
    // the WebSocket upgrade itself (403).
    void setRefuseLiveAuth(bool on) { refuseLiveAuth_ = on; }
    bool refuseLiveAuth() const { return refuseLiveAuth_; }
    void setLiveSilent(bool on) { liveSilent_ = on; }
    bool liveSilent() const { return liveSilent_; }
    void setRejectLiveUpgrade(bool on) { rejectLiveUpgrade_ = on; }
    bool rejectLiveUpgrade() const { return rejectLiveUpgrade_; }

    int addRule(const FaultRule &rule);
    void removeRule(int id);
    void clearRules();
    // Every switch off and every rule removed.
    void reset();

    // Takes the decision for one request; a rule with a count uses one of its requests.
    Decision decide(const QByteArray &method, const QString &path);

private:
    struct Entry {
        int id;
        FaultRule rule;
        QRegularExpression pattern;
    };
    int delayMs_ = 0;
    bool hang_ = false;
    int gateway_ = 0;
    bool nonJson_ = false;
    QByteArray dateHeader_;
    bool edgeCutOff_ = false;
    bool edgeCutOffTaskSteps_ = false;
    bool refuseLiveAuth_ = false;
    bool liveSilent_ = false;
    bool rejectLiveUpgrade_ = false;
    QList<Entry> rules_;
    int nextRule_ = 1;
};

} // namespace devserver
