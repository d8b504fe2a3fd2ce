/*
 * Changes the status line, the last error and the online flag by comparing before assigning, so a
 * repeated value reports no change. Where two fields change, the first result is held in a local,
 * because joining the calls directly with || would skip the second assignment.
 */
#include "app/state/kds_status.h"

bool KdsStatus::unreachable()
{
    const bool line = m_message && m_message->key == KdsMessage::Key::tapsWaiting && set(m_message, std::optional<KdsMessage>());
    return set(m_online, false) || line;
}

bool KdsStatus::failed(const KdsMessage &message)
{
    const bool error = set(m_lastError, std::optional<KdsMessage>(message));
    const bool line = set(m_message, std::optional<KdsMessage>(message));
    return error || line;
}

bool KdsStatus::loaded(std::optional<KdsMessage> resting)
{
    if (m_message
        && (m_message->key == KdsMessage::Key::storedTapsAside || m_message->key == KdsMessage::Key::tapNotSaved))
        return false;
    return set(m_message, std::move(resting));
}

bool KdsStatus::refreshed(std::optional<KdsMessage> resting)
{
    bool changed = false;
    // Must run before the last error is cleared, or a shown failure would no longer match it. Two
    // empty optionals compare equal, so without the m_message check an empty line would take the
    // resting message.
    if (m_message == KdsMessage(KdsMessage::Key::noServerRetrying) || (m_message && m_message == m_lastError))
        changed = set(m_message, std::move(resting));
    return set(m_lastError, std::optional<KdsMessage>()) || changed;
}

bool KdsStatus::edgeNoticeGone()
{
    const bool line = set(m_message, withoutEdge(m_message));
    const bool error = set(m_lastError, withoutEdge(m_lastError));
    return line || error;
}

bool KdsStatus::backOnEdge()
{
    bool line = false;
    if (m_message && m_message->showsEdgeNotice())
        line = set(m_message, std::optional<KdsMessage>());
    const bool error = set(m_lastError, withoutEdge(m_lastError));
    return line || error;
}

std::optional<KdsMessage> KdsStatus::withoutEdge(std::optional<KdsMessage> message)
{
    if (!message || *message == KdsMessage(KdsMessage::Key::edgeNotice))
        return std::nullopt;
    // This edits a copy; the field keeps its old value, so set can still detect the change.
    message->afterEdge = false;
    return message;
}
