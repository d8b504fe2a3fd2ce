#pragma once

#include "app/state/kds_message.h"

#include <optional>

// The status the screens show of the link to the server: the status line, the message of the
// last failed refresh or resume, and whether the server answered the last request. The one owner
// of these three: every change goes through here, and each change says whether it changed anything.
class KdsStatus
{
public:
    // False after a request could not reach the server, true after one reached it.
    bool online() const { return m_online; }
    // The status line; none when there is nothing to say.
    const std::optional<KdsMessage> &message() const { return m_message; }
    const std::optional<KdsMessage> &lastError() const { return m_lastError; }

    // A request reached the server, or could not.
    bool reached() { return set(m_online, true); }
    // Unreachable, the status line no longer says the server answers while taps wait.
    bool unreachable();
    // The status line says this; none clears it. The last error stays.
    bool say(std::optional<KdsMessage> message) { return set(m_message, std::move(message)); }
    // A refresh or resume failed: the status line and the last error both say so.
    bool failed(const KdsMessage &message);
    // The device record loaded: the status line becomes `resting`, except a note on the stored
    // queue (taps kept aside, a tap not saved), which is about this device, not the server.
    bool loaded(std::optional<KdsMessage> resting);
    // A refresh succeeded: the retrying notice, or the last failure while it is shown, gives way to
    // `resting` (the edge notice or none); other messages stay. The last error is cleared.
    bool refreshed(std::optional<KdsMessage> resting);
    // The device no longer works around its branch edge server: the notice leaves the status line
    // and the last error (a line that was the notice alone goes).
    bool edgeNoticeGone();
    // The device is back on its branch edge server: a status line shown after the notice goes,
    // the last error loses the notice.
    bool backOnEdge();

private:
    template <typename T>
    static bool set(T &field, T value)
    {
        if (field == value)
            return false;
        field = std::move(value);
        return true;
    }
    // The message without the edge notice: none when it was the notice alone.
    static std::optional<KdsMessage> withoutEdge(std::optional<KdsMessage> message);

    bool m_online = true;
    std::optional<KdsMessage> m_message;
    std::optional<KdsMessage> m_lastError;
};
