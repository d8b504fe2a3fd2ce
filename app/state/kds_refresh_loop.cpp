// Refresh, polling and the live channel of the screen controller.
#include "app/state/kds_refresh_loop.h"

#include "app/i18n/strings.h"
#include "app/kitchen/clock.h"
#include "app/kitchen/json_read.h"
#include "app/state/controller_options.h"
#include "app/state/kds_context.h"
#include "app/state/kds_server_route.h"
#include "app/state/kds_state.h"
#include "app/state/kds_status.h"
#include "app/state/prefs_store.h"
#include "app/state/shared_run.h"
#include "app/state/stored_keys.h"
#include "app/voice/kds_voice.h"
#include "kit/connect/network_join.h"
#include "kit/i18n/kelmar_language.h"
#include "kit/net/api_exception.h"
#include "kit/net/format_error.h"
#include "kit/net/offline_exception.h"
#include "kit/net/transport_error.h"

#include <QDebug>

#include <algorithm>

KdsRefreshLoop::KdsRefreshLoop(KdsContext &context, const KdsControllerOptions &options, KdsServerRoute &route)
    : m_context(context)
    , m_route(route)
    , m_realtime(options.realtime)
    , m_pollEvery(options.pollEvery)
    , m_reconnectAfter(options.reconnectAfter)
    , m_eventDebounce(options.eventDebounce)
    , m_deviceRecheck(options.deviceRecheck)
{
    m_pollTimer.setSingleShot(false);
    m_reconnectTimer.setSingleShot(true);
    m_eventTimer.setSingleShot(true);
    // A coarse timer may fire early: the debounce after a burst is kept to the millisecond.
    m_eventTimer.setTimerType(Qt::PreciseTimer);
    // The poll timer repeats. Until a device record is loaded a tick retries the whole start;
    // after that it refreshes the data.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_context.state.device)
            detach(_resume(), "resume");
        else
            detach(refresh(), "refresh");
    });
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { _connectRealtime(); });
    connect(&m_eventTimer, &QTimer::timeout, this, [this] { _eventRefresh(); });
    m_clock.start();
}

// Spaces refreshes caused by events. With a debounce of 300 ms and the last refresh started at
// 10000, a first event at 10100 comes before 10300, so it waits until 10400. If events keep
// coming, each pushes the timer on, but not past 11000, one second after that refresh: an event at
// 10900 would be due at 11200 and gets 11000.
void KdsRefreshLoop::_eventCame()
{
    constexpr qint64 atLeastEvery = 1000;
    const qint64 now = m_clock.elapsed();
    const qint64 debounce = m_eventDebounce.count();
    // Quiet means that no refresh is waiting and no event came within the debounce time; a lone
    // event then refreshes at once instead of waiting.
    const bool quiet = !m_eventTimer.isActive() && (m_lastEventAt < 0 || now - m_lastEventAt >= debounce);
    m_lastEventAt = now;
    const qint64 earliest = m_lastRefreshAt < 0 ? now : m_lastRefreshAt + debounce;
    if (quiet && now >= earliest) {
        _eventRefresh();
        return;
    }
    qint64 due = now + debounce;
    if (m_lastRefreshAt >= 0)
        due = std::min(due, m_lastRefreshAt + atLeastEvery);
    // The spacing after the last refresh wins over the one-second limit, which matters when the
    // debounce is longer than a second.
    due = std::max(due, earliest);
    m_eventTimer.start(std::chrono::milliseconds(std::max<qint64>(0, due - now)));
}

void KdsRefreshLoop::_eventRefresh()
{
    m_eventTimer.stop();
    detach(refresh(), "refresh");
}

KdsRefreshLoop::~KdsRefreshLoop() = default;

QCoro::Task<void> KdsRefreshLoop::refresh()
{
    KdsState &state = m_context.state;
    KdsStatus &status = m_context.status;
    if (!state.device || !state.api)
        co_return;
    // Copied before the recheck below, which can replace the record: a changed kind or station
    // takes effect with the next refresh.
    const DeviceInfo d = *state.device;
    bool revoked = false;
    // Counts from the start of a refresh, failed ones included; _eventCame measures its spacing
    // from here.
    m_lastRefreshAt = m_clock.elapsed();
    emit refreshing();
    try {
        co_await _recheckDevice();
        // The binding can end while the recheck waits; there is then nothing left to ask or to
        // show.
        if (!state.api)
            co_return;
        // Taken after the recheck, which may have switched servers. The copy keeps the request
        // below on one client even if the state's client is replaced meanwhile.
        const KdsApi api = *state.api;
        // Refreshes overlap; one that started before the data shown was read is older than it and
        // never replaces it, whichever ends last.
        const quint64 number = ++m_fetches;
        if (d.kind == u"KDS_STATION") {
            emit stationFetchStarted(number);
            const QJsonValue reply = co_await api.send(kdsRoute::stationTasks(d.stationId.value_or(QString()), d.restaurantId));
            const StationQueue fresh = StationQueue::fromJson(_object(reply));
            // If fetch 5 ends before fetch 4, m_shownFetch is 5 and the reply of 4 is dropped, as
            // 4 is not greater than 5. The signal goes out only for a reply that was taken.
            if (number > m_shownFetch) {
                m_shownFetch = number;
                state.serverQueue = fresh;
                emit stationFetched(number);
            }
            co_await _loadStaff();
        } else if (d.kind == u"ASSEMBLY") {
            const QJsonValue reply = co_await api.send(kdsRoute::assembly(d.restaurantId));
            QList<AssemblyOrder> fresh = assemblyFromJson(_object(reply));
            if (number > m_shownFetch) {
                m_shownFetch = number;
                state.assembly = std::move(fresh);
            }
            co_await _loadStaff();
        } else {
            const QJsonValue reply = co_await api.send(kdsRoute::statusBoard(d.restaurantId));
            Board fresh = Board::fromJson(_object(reply));
            if (number > m_shownFetch) {
                m_shownFetch = number;
                state.board = std::move(fresh);
            }
        }
        status.reached();
        state.updatedAt = kdsNow();
        _speak(d);
        status.refreshed(m_route.restingMessage());
        m_context.join.answered();
        // Started at most once in the life of this object, and not while on the branch edge. The
        // flag is set before the request, so an overlapping refresh does not start a second one.
        if (!m_codeRefreshed && !m_route.onBranchEdge()) {
            m_codeRefreshed = true;
            // The pointer is passed as a parameter because a coroutine copies its parameters into
            // its frame, while the captures of this temporary lambda would be gone after the first
            // suspension.
            detach([](NetworkJoin *join) -> QCoro::Task<void> { co_await join->refreshCode(); }(&m_context.join),
                   "network code refresh");
        }
    } catch (const OfflineException &) {
        status.unreachable();
        // Detached, so this refresh can finish and update the screen while another server is
        // looked for.
        detach(_followMove(), "follow a moved server");
    } catch (const ApiException &e) {
        // A refused token is only noted here; the signal goes out after the handlers, and the
        // final update is skipped.
        if (e.status() == 401)
            revoked = true;
        else
            _failed(e.userMessage(m_context.strings().common()));
    } catch (const TransportError &e) {
        // The branch edge refusing the handshake is the edge out of reach: work around it.
        if (!e.cancelled() && m_route.onBranchEdge()) {
            status.unreachable();
            detach(_followMove(), "follow a moved server");
        } else {
            qDebug().noquote() << "KDS: refresh failed:" << e.what();
            _failed(m_context.strings().common().serverError());
        }
    } catch (const DecodeError &e) {
        // A success whose body is not the data asked for: keep the data shown and say so.
        _notUnderstood(e.what());
    } catch (const FormatError &e) {
        _notUnderstood(e.what());
    } catch (const std::exception &e) {
        // A transport failure: keep the data shown and say something went wrong.
        qDebug().noquote() << "KDS: refresh failed:" << e.what();
        _failed(m_context.strings().common().serverError());
    } catch (...) {
        qDebug().noquote() << "KDS: refresh failed";
        _failed(m_context.strings().common().serverError());
    }
    if (revoked) {
        emit deviceRefused();
        co_return;
    }
    m_context.update();
}

void KdsRefreshLoop::_failed(QString text)
{
    m_context.status.failed(m_route.withEdge(std::move(text)));
}

// Builds the message itself because withEdge makes one that shows a server's text; the edge part
// is decided in the same way.
void KdsRefreshLoop::_notUnderstood(const char *what)
{
    qDebug().noquote() << "KDS: refresh reply not understood:" << what;
    m_context.status.failed(
        KdsMessage(KdsMessage::Key::replyNotUnderstood, QString(), m_route.restingMessage().has_value()));
}

// Runs after a server went out of reach. A refresh or resume started here can fail and come back
// to this step, so the chain goes on only as long as followMove returns true.
QCoro::Task<void> KdsRefreshLoop::_followMove()
{
    const bool moved = co_await m_route.followMove();
    if (!moved)
        co_return;
    if (!m_context.state.device) {
        co_await _resume();
    } else {
        // The channel goes to the new server as well, since an open one still belongs to the old
        // address.
        _connectRealtime();
        co_await refresh();
    }
}

QCoro::Task<void> KdsRefreshLoop::resume()
{
    return _resume();
}

// Loads the device record and turns a failure into a status line. Failures other than a 401 also
// schedule a poll, so the start is tried again without anyone touching the screen.
QCoro::Task<void> KdsRefreshLoop::_resume()
{
    KdsStatus &status = m_context.status;
    bool revoked = false;
    try {
        co_await _loadDevice();
    } catch (const OfflineException &) {
        status.unreachable();
        status.say(KdsMessage(KdsMessage::Key::noServerRetrying));
        _schedulePoll();
        detach(_followMove(), "follow a moved server");
    } catch (const ApiException &e) {
        // A 401 schedules no poll: the token was refused, and asking again with it would not help.
        if (e.status() == 401) {
            revoked = true;
        } else {
            _failed(e.userMessage(m_context.strings().common()));
            _schedulePoll();
        }
    } catch (const TransportError &e) {
        if (!e.cancelled() && m_route.onBranchEdge()) {
            // The branch edge refusing the handshake: out of reach, as when it does not answer.
            status.unreachable();
            status.say(KdsMessage(KdsMessage::Key::noServerRetrying));
            detach(_followMove(), "follow a moved server");
        } else {
            qDebug().noquote() << "KDS: start failed:" << e.what();
            _failed(m_context.strings().common().serverError());
        }
        _schedulePoll();
    } catch (const std::exception &e) {
        // Anything else (an untrusted certificate, an unreadable device record): say so and try
        // again with the next poll rather than stay on the launch view.
        qDebug().noquote() << "KDS: start failed:" << e.what();
        _failed(m_context.strings().common().serverError());
        _schedulePoll();
    } catch (...) {
        qDebug().noquote() << "KDS: start failed";
        _failed(m_context.strings().common().serverError());
        _schedulePoll();
    }
    if (revoked) {
        emit deviceRefused();
        co_return;
    }
    m_context.notify();
}

// QJsonValue::toObject gives an empty object for anything that is not one, so an array or null
// could pass for a reply without data. Throwing lets refresh keep what is shown and report the
// reply as not understood.
QJsonObject KdsRefreshLoop::_object(const QJsonValue &reply)
{
    if (!reply.isObject())
        throw DecodeError(QStringLiteral("(reply)"), QStringLiteral("not a JSON object"));
    return reply.toObject();
}

// Unlike _resume, hands the failure to the caller, but schedules the poll first so that retries go
// on whatever the caller does. On success _loadDevice has scheduled it already.
QCoro::Task<void> KdsRefreshLoop::loadDevice()
{
    std::exception_ptr failure;
    try {
        co_await _loadDevice();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        _schedulePoll();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> KdsRefreshLoop::_loadDevice()
{
    KdsState &state = m_context.state;
    if (!state.api)
        co_return;
    const QJsonValue reply = co_await state.api->send(kdsRoute::deviceMe());
    state.device = DeviceInfo::fromJson(_object(reply));
    // Also starts the recheck interval, so the first refresh below need not ask for the same
    // record again.
    m_deviceCheckedAt = QDateTime::currentDateTime();
    // The server is settled before the refresh and the live channel start, so both use the client
    // chosen here.
    co_await m_route.useBranchEdge();
    if (state.device && state.screenTheme != state.device->screenTheme) {
        m_context.setScreenTheme(state.device->screenTheme);
        m_context.prefs.write(storedKey::screenTheme, state.screenTheme);
    }
    m_context.status.reached();
    m_context.status.loaded(m_route.restingMessage());
    co_await refresh();
    _schedulePoll();
    _connectRealtime();
}

QCoro::Task<void> KdsRefreshLoop::_recheckDevice()
{
    KdsState &state = m_context.state;
    if (!state.api || !m_deviceCheckedAt)
        co_return;
    const QDateTime now = QDateTime::currentDateTime();
    // With an interval of 60 s, a check 59.999 s after the last one returns here, and one at 60 s
    // asks.
    if (m_deviceCheckedAt->msecsTo(now) < m_deviceRecheck.count())
        co_return;
    // Set before the request, so overlapping refreshes do not ask as well and a failed check waits
    // a full interval.
    m_deviceCheckedAt = now;
    try {
        const QJsonValue reply = co_await state.api->send(kdsRoute::deviceMe());
        state.device = DeviceInfo::fromJson(reply.toObject());
        if (state.screenTheme != state.device->screenTheme) {
            m_context.setScreenTheme(state.device->screenTheme);
            m_context.prefs.write(storedKey::screenTheme, state.screenTheme);
        }
        if (!m_route.onBranchEdge()) {
            co_await m_route.useBranchEdge();
            // The switch to the edge replaced the client, so the live channel has to be opened
            // anew there.
            if (m_route.onBranchEdge())
                _connectRealtime();
        }
    } catch (...) {
        // A failed recheck waits for the next one.
    }
}

QCoro::Task<void> KdsRefreshLoop::_loadStaff()
{
    KdsState &state = m_context.state;
    if (!state.device || !state.api)
        co_return;
    const DeviceInfo d = *state.device;
    try {
        const QJsonValue reply = co_await state.api->send(kdsRoute::stationAssignments(d.restaurantId, d.stationId));
        state.staff = staffFromJson(reply.toObject(), d.stationId);
        state.staffUnknown = false;
    } catch (const ApiException &e) {
        // A refused token goes up to refresh, which ends the binding. Another server error only
        // marks the staff as unknown, keeps the list last read and lets the refresh succeed.
        if (e.status() == 401)
            throw;
        state.staffUnknown = true;
    }
}

void KdsRefreshLoop::_schedulePoll()
{
    m_pollTimer.stop();
    if (m_closing)
        return;
    // Polls come twice as often while the channel is down: with 30 s configured, every 15 s.
    m_pollTimer.start(m_live ? m_pollEvery : m_pollEvery / 2);
}

// Does something only while a token is held but no device record is loaded; once there is one,
// polls and events keep the data fresh.
QCoro::Task<void> KdsRefreshLoop::retryNow()
{
    const KdsState &state = m_context.state;
    if (state.device || !state.api || !state.api->deviceToken())
        co_return;
    co_await _resume();
    m_context.notify();
}

void KdsRefreshLoop::_connectRealtime()
{
    const KdsState &state = m_context.state;
    if (m_closing || !state.api || !state.api->deviceToken())
        return;
    // The old stream goes first, so at most one is listened to at a time.
    _dropSocket();
    m_socket = m_realtime(state.api->realtimeUri(), *state.api->deviceToken());
    // Without a stream no reconnect is set up here; the polls carry on alone.
    if (!m_socket)
        return;
    connect(m_socket.get(), &RealtimeStream::message, this, &KdsRefreshLoop::_onRealtimeMessage);
    connect(m_socket.get(), &RealtimeStream::ended, this, [this] { _socketLost(); });
}

void KdsRefreshLoop::_onRealtimeMessage(const QJsonObject &message)
{
    const QString type = message.value(QStringLiteral("type")).toString();
    if (type == u"ready") {
        // The channel is live: polls grow sparser. Only the first "ready" of a channel sets the
        // timer anew; repeated ones never put off a poll that is due.
        const bool wasLive = m_live;
        m_live = true;
        if (!wasLive || !m_pollTimer.isActive())
            _schedulePoll();
        if (!wasLive)
            m_context.notify();
    } else if (type == u"event") {
        _eventCame();
    }
}

void KdsRefreshLoop::_socketLost()
{
    _dropSocket();
    // Cleared before the poll is scheduled, as _schedulePoll picks the shorter interval from it.
    m_live = false;
    _schedulePoll();
    m_context.notify();
    m_reconnectTimer.stop();
    if (!m_closing)
        m_reconnectTimer.start(m_reconnectAfter);
}

void KdsRefreshLoop::_dropSocket()
{
    if (m_socket) {
        // Disconnected first, so that a stream on its way out cannot report its end and set off
        // another reconnect.
        m_socket->disconnect(this);
        // This can run inside the stream's own ended signal, where deleting the sender at once
        // would pull it away from under its caller. The event loop deletes it later.
        m_socket.release()->deleteLater();
    }
}

// With no record, refresh returns at once and a poll tick goes to _resume instead.
void KdsRefreshLoop::forgetDevice()
{
    m_context.state.device.reset();
}

// Leaves m_closing alone, so a later binding can start the polls and the channel again; close
// rules that out.
void KdsRefreshLoop::stop()
{
    _stopLoops();
}

void KdsRefreshLoop::_stopLoops()
{
    m_pollTimer.stop();
    m_reconnectTimer.stop();
    m_eventTimer.stop();
    _dropSocket();
    m_live = false;
}

void KdsRefreshLoop::close()
{
    // Set before the loops stop: a request still under way may finish later and call _schedulePoll
    // or _connectRealtime, which then do nothing.
    m_closing = true;
    _stopLoops();
}

void KdsRefreshLoop::_speak(const DeviceInfo &device)
{
    KdsVoice &voice = m_context.voice;
    // Passed on with each look, so phrases changed in a rechecked device record apply without a
    // restart.
    voice.setPhrases(device.voice);
    // The watch sees every look, spoken or not, so that switching the voice on later does not read
    // out what was already on the screen. What the server sent counts, not the local taps over it.
    const QDateTime now = kdsNow();
    const KdsState &state = m_context.state;
    QList<Announcement> events;
    if (device.kind == u"KDS_STATION")
        events = voice.watch().station(state.serverQueue, now);
    else if (device.kind == u"ASSEMBLY")
        events = voice.watch().assembly(state.assembly, now);
    else
        events = voice.watch().board(state.board);
    if (events.isEmpty())
        return;
    // Speech goes on by itself; the refresh never waits for it.
    detach(voice.say(std::move(events), m_context.language.code(), now), "voice announcement");
}
