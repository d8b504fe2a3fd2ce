#pragma once

#include "app/state/realtime.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class KdsContext;
class KdsServerRoute;
struct DeviceInfo;
struct KdsControllerOptions;

// Keeps the role's data fresh while the device is bound: loads and rechecks the device record,
// refreshes the role's data, polls, and keeps the live channel open that says when to refresh. The
// only part that fetches. It asks the route to the server through KdsServerRoute and says by
// signal what others act on: a refresh begins (the tap queue replays beside it), a station queue
// came, the server refused the device token.
class KdsRefreshLoop : public QObject
{
    Q_OBJECT

public:
    KdsRefreshLoop(KdsContext &context, const KdsControllerOptions &options, KdsServerRoute &route);
    ~KdsRefreshLoop() override;

    // The live channel is open and has said "ready".
    bool live() const { return m_live; }
    // Fetches the role's data (rechecking the device record when due) and updates the state.
    QCoro::Task<void> refresh();
    // The offline screen's retry: resumes a bound device whose record is not loaded.
    QCoro::Task<void> retryNow();
    // Loads the device record and starts everything; records why when it cannot.
    QCoro::Task<void> resume();
    // Loads the device record, then refreshes and starts polling and the live channel; a failure
    // passes to the caller, with the poll started so that the record is asked for again.
    QCoro::Task<void> loadDevice();
    // Stops polling and the live channel.
    void stop();
    // The binding ended: the device record goes.
    void forgetDevice();
    // The controller goes: the loops stop and no timer or live channel starts again.
    void close();

    // For tests and diagnostics: the timers and the live channel.
    const QTimer &pollTimer() const { return m_pollTimer; }
    const QTimer &reconnectTimer() const { return m_reconnectTimer; }
    bool socketOpen() const { return m_socket != nullptr; }

signals:
    // A refresh begins: the server may take what waits to be sent.
    void refreshing();
    // A station fetch numbered `number` starts; a later `stationFetched` with that number brings
    // its queue (as the state's serverQueue).
    void stationFetchStarted(quint64 number);
    void stationFetched(quint64 number);
    // The server refused the device token: an administrator unbound the device.
    void deviceRefused();

private:
    QCoro::Task<void> _resume();
    QCoro::Task<void> _loadDevice();
    QCoro::Task<void> _recheckDevice();
    QCoro::Task<void> _loadStaff();
    // The server in use changed: the live channel moves with it and the data is read again.
    QCoro::Task<void> _followMove();
    // The reply as an object; anything else is an answer the screen cannot read.
    static QJsonObject _object(const QJsonValue &reply);
    // A refresh answered with something that is not the data asked for.
    void _notUnderstood(const char *what);
    // A refresh or resume failed with this text (after the edge notice while away).
    void _failed(QString text);
    // (Re)starts the periodic poll.
    void _schedulePoll();
    // (Re)opens the live channel.
    void _connectRealtime();
    void _stopLoops();
    void _onRealtimeMessage(const QJsonObject &message);
    void _socketLost();
    void _dropSocket();
    void _speak(const DeviceInfo &device);
    // A live event: the first after a quiet spell refreshes at once; the ones that follow are
    // gathered into one refresh a debounce after the last of them, never more than one refresh
    // started per debounce, and one at least every second while the events never stop.
    void _eventCame();
    void _eventRefresh();

    KdsContext &m_context;
    KdsServerRoute &m_route;
    RealtimeOpener m_realtime;
    std::chrono::milliseconds m_pollEvery;
    std::chrono::milliseconds m_reconnectAfter;
    std::chrono::milliseconds m_eventDebounce;
    std::chrono::milliseconds m_deviceRecheck;

    bool m_live = false;
    bool m_closing = false;
    // The network's join code was refreshed once in this run.
    bool m_codeRefreshed = false;
    // Fetches started, and the number of the one whose data is shown.
    quint64 m_fetches = 0;
    quint64 m_shownFetch = 0;
    // Local time of the last load of the device record.
    std::optional<QDateTime> m_deviceCheckedAt;
    QTimer m_pollTimer;
    QTimer m_reconnectTimer;
    QTimer m_eventTimer;
    // Milliseconds on m_clock of the last event and of the last refresh started; -1 before any.
    QElapsedTimer m_clock;
    qint64 m_lastEventAt = -1;
    qint64 m_lastRefreshAt = -1;
    std::unique_ptr<RealtimeStream> m_socket;
};
