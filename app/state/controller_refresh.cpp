// Refresh, polling and the live channel of the screen controller.
#include "app/state/kds_controller.h"
#include "app/state/stored_keys.h"

#include "kit/connect/network_join.h"
#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/json_read.h"
#include "kit/net/api_exception.h"
#include "kit/net/offline_exception.h"
#include "app/state/prefs_store.h"
#include "app/voice/kds_voice.h"

#include <QDebug>

// Offline, API and decoding failures are turned into state here, so callers such as _loadDevice go
// on after them. A rejected token is the exception among them: it ends the binding.
QCoro::Task<void> KdsController::refresh()
{
    if (!m_device || !m_api)
        co_return;
    // A copy: _recheckDevice may replace m_device during the pass, and the kind, branch and
    // station asked for must stay those of one record.
    const DeviceInfo d = *m_device;
    bool revoked = false;
    try {
        co_await _flush();
        co_await _recheckDevice();
        const KdsApi::Query query{{QStringLiteral("restaurantId"), d.restaurantId}};
        if (d.kind == u"KDS_STATION") {
            // The number is taken before the request goes out. With started at 8, entries stamped
            // 7 or lower are dropped when the reply is in, while those stamped 8 or higher stay,
            // since the reply may have been made before them.
            const quint64 started = ++m_fetchSeq;
            const QJsonValue reply =
                co_await m_api->get(QStringLiteral("/kds/stations/") + d.stationId.value_or(QString()) +
                                        QStringLiteral("/tasks"),
                                    query);
            const StationQueue fresh = StationQueue::fromJson(reply.toObject());
            m_serverQueue = fresh;
            m_queue = fresh;
            m_accepted.removeIf([started](const auto &entry) { return entry.first < started; });
            co_await _loadStaff();
        } else if (d.kind == u"ASSEMBLY") {
            const QJsonValue reply = co_await m_api->get(QStringLiteral("/kds/assembly"), query);
            m_assembly = assemblyFromJson(reply.toObject());
            co_await _loadStaff();
        } else {
            const QJsonValue reply = co_await m_api->get(QStringLiteral("/status-board"), query);
            m_board = Board::fromJson(reply.toObject());
        }
        m_online = true;
        m_updatedAt = kdsNow();
        _speak(d);
        // A success clears only the no-server text and the last error; another message stays.
        if (m_message == strings().noServerRetrying() || (m_message && m_message == m_lastError))
            m_message = _restingMessage();
        m_lastError.reset();
        m_join.answered();
        // The flag is set before the call starts, so later passes do not start it again. The
        // coroutine gets the join as an argument because captures of a temporary lambda would be
        // gone after its first suspension.
        if (!m_codeRefreshed && !onBranchEdge()) {
            m_codeRefreshed = true;
            detach([](NetworkJoin &join) -> QCoro::Task<void> { co_await join.refreshCode(); }(m_join),
                   "network code refresh");
        }
    } catch (const OfflineException &) {
        m_online = false;
        detach(_followMove(), "follow a moved server");
    } catch (const ApiException &e) {
        if (e.status() == 401) {
            // Only noted here, because co_await is not allowed inside a catch block.
            revoked = true;
        } else {
            m_lastError = _withEdge(e.userMessage(strings().common()));
            m_message = m_lastError;
        }
    } catch (const DecodeError &e) {
        // An answer the screen cannot read: keep the data shown and say something went wrong.
        qDebug().noquote() << "KDS: unreadable answer:" << e.what();
        m_lastError = _withEdge(strings().common().serverError());
        m_message = m_lastError;
    }
    if (revoked) {
        co_await _forget(strings().deviceRevoked(), true);
        co_return;
    }
    // Reached after handled failures as well, when the data shown is still what was fetched last.
    _applyPending();
    notify();
}

// Loads the device record for a stored binding. Being offline or another API error leaves the
// binding in place and schedules a poll; a 401 ends it.
QCoro::Task<void> KdsController::_resume()
{
    bool revoked = false;
    try {
        co_await _loadDevice();
    } catch (const OfflineException &) {
        m_online = false;
        setMessage(strings().noServerRetrying());
        _schedulePoll();
        detach(_followMove(), "follow a moved server");
    } catch (const ApiException &e) {
        if (e.status() == 401) {
            revoked = true;
        } else {
            m_lastError = _withEdge(e.userMessage(strings().common()));
            m_message = m_lastError;
            _schedulePoll();
        }
    }
    if (revoked)
        co_await _forget(strings().deviceRevoked(), true);
    notify();
}

// The branch edge is settled before the refresh and the live channel, because both go through
// m_api.
QCoro::Task<void> KdsController::_loadDevice()
{
    if (!m_api)
        co_return;
    const QJsonValue reply = co_await m_api->get(QStringLiteral("/devices/me"));
    m_device = DeviceInfo::fromJson(reply.toObject());
    m_deviceCheckedAt = QDateTime::currentDateTime();
    co_await _useBranchEdge();
    // Checked again after the await, during which the binding may have ended.
    if (m_device && m_screenTheme != m_device->screenTheme) {
        setScreenTheme(m_device->screenTheme);
        m_prefs.write(storedKey::screenTheme, m_screenTheme);
    }
    m_online = true;
    m_message = _restingMessage();
    co_await refresh();
    _schedulePoll();
    _connectRealtime();
}

QCoro::Task<void> KdsController::_recheckDevice()
{
    if (!m_api || !m_deviceCheckedAt)
        co_return;
    const QDateTime now = QDateTime::currentDateTime();
    if (m_deviceCheckedAt->msecsTo(now) < m_deviceRecheck.count())
        co_return;
    // Marked before the request, so that a failure also waits a full period, five minutes by
    // default, instead of asking again on the next refresh.
    m_deviceCheckedAt = now;
    try {
        const QJsonValue reply = co_await m_api->get(QStringLiteral("/devices/me"));
        m_device = DeviceInfo::fromJson(reply.toObject());
        if (m_screenTheme != m_device->screenTheme) {
            setScreenTheme(m_device->screenTheme);
            m_prefs.write(storedKey::screenTheme, m_screenTheme);
        }
        if (!onBranchEdge()) {
            co_await _useBranchEdge();
            // A move onto the edge reopens the live channel, whose address comes from m_api.
            if (onBranchEdge())
                _connectRealtime();
        }
    } catch (...) {
        // A failed recheck waits for the next one.
    }
}

void KdsController::_schedulePoll()
{
    m_pollTimer.stop();
    if (m_closing)
        return;
    // Without the live channel the wait is halved: 5 seconds with the default of 10.
    m_pollTimer.start(m_live ? m_pollEvery : m_pollEvery / 2);
}

QCoro::Task<void> KdsController::retryNow()
{
    // Goes on only when a token is known but the device record has not been loaded.
    if (m_device || !m_api || !m_api->deviceToken())
        co_return;
    co_await _resume();
    notify();
}

void KdsController::_connectRealtime()
{
    if (m_closing || !m_api || !m_api->deviceToken())
        return;
    if (m_socket) {
        // Disconnected first, so that a late ended signal of the old channel cannot close the new
        // one.
        m_socket->disconnect(this);
        m_socket.release()->deleteLater();
    }
    m_socket = m_realtime(m_api->realtimeUri(), *m_api->deviceToken());
    if (!m_socket)
        return;
    connect(m_socket.get(), &RealtimeStream::message, this, &KdsController::onRealtimeMessage);
    connect(m_socket.get(), &RealtimeStream::ended, this, [this] { _socketLost(); });
}

void KdsController::onRealtimeMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == u"ready") {
        m_live = true;
        _schedulePoll();
        notify();
    } else if (type == u"event") {
        // Restarted by each event, so a burst is answered once: events at 0, 100 and 200 ms give
        // the first timeout at 500 ms with the default of 300.
        m_eventTimer.stop();
        m_eventTimer.start(m_eventDebounce);
    }
}

void KdsController::_socketLost()
{
    if (m_socket) {
        m_socket->disconnect(this);
        // Deleted later and not at once, because this runs inside the ended signal of that same
        // object.
        m_socket.release()->deleteLater();
    }
    m_live = false;
    // Comes after m_live is cleared, so that the shorter wait is used.
    _schedulePoll();
    notify();
    m_reconnectTimer.stop();
    if (!m_closing)
        m_reconnectTimer.start(m_reconnectAfter);
}

void KdsController::_stopLoops()
{
    m_pollTimer.stop();
    m_reconnectTimer.stop();
    m_eventTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.release()->deleteLater();
    }
    m_live = false;
}

void KdsController::_speak(const DeviceInfo &device)
{
    m_voice->setPhrases(device.voice);
}
