/*
 * Decides how one listener misbehaves for each request. decide() goes through the scripted rules
 * first and falls back to the listener-wide switches when no rule matches; a decision without an
 * action means ordinary handling.
 */
#include "devserver/faults.h"

namespace devserver {

int Faults::addRule(const FaultRule &rule)
{
    // Ids count up and are not given out again, even after reset(), so an old id cannot remove a
    // newer rule.
    const int id = nextRule_++;
    rules_.append({id, rule, QRegularExpression(rule.path)});
    return id;
}

void Faults::removeRule(int id)
{
    rules_.removeIf([id](const Entry &entry) { return entry.id == id; });
}

void Faults::clearRules()
{
    rules_.clear();
}

void Faults::reset()
{
    delayMs_ = 0;
    hang_ = false;
    gateway_ = 0;
    nonJson_ = false;
    dateHeader_.clear();
    edgeCutOff_ = false;
    edgeCutOffTaskSteps_ = false;
    refuseLiveAuth_ = false;
    liveSilent_ = false;
    rejectLiveUpgrade_ = false;
    rules_.clear();
}

Faults::Decision Faults::decide(const QByteArray &method, const QString &path)
{
    Decision decision;
    // The earliest added rule that matches wins, and the general delay is then not applied.
    for (qsizetype i = 0; i < rules_.size(); ++i) {
        Entry &entry = rules_[i];
        if (!entry.rule.method.isEmpty() && entry.rule.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        if (!entry.rule.path.isEmpty() && !entry.pattern.match(path).hasMatch())
            continue;
        decision.action = entry.rule.action;
        decision.status = entry.rule.status;
        decision.body = entry.rule.body;
        decision.contentType = entry.rule.contentType;
        decision.delayMs = entry.rule.delayMs;
        // With times 2 the second match removes the rule. The removal ends the life of entry, so
        // its values are copied out before.
        if (entry.rule.times > 0 && --entry.rule.times == 0)
            rules_.removeAt(i);
        return decision;
    }
    if (hang_) {
        decision.action = FaultRule::Action::hang;
    } else if (gateway_) {
        decision.action = FaultRule::Action::gateway;
        decision.status = gateway_;
    } else if (nonJson_) {
        decision.action = FaultRule::Action::nonJson;
    }
    decision.delayMs = delayMs_;
    return decision;
}

} // namespace devserver
