#pragma once

#include "app/state/realtime.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class KdsBinding;
class KdsContext;
class KdsEdgeRoute;
class KdsTapQueue;
struct DeviceInfo;
struct KdsControllerOptions;

// Keeps the role's data fresh while the device is bound: loads and rechecks the device record,
// refreshes the role's data, polls, and keeps the live channel open that says when to refresh.
class KdsRefreshLoop : public QObject
{
    Q_OBJECT

public:
    KdsRefreshLoop(KdsContext &context, const KdsControllerOptions &options, KdsEdgeRoute &edge, KdsTapQueue &taps,
                   KdsBinding &binding);
    ~KdsRefreshLoop() override;

    // The live channel is open and has said "ready".
    bool live() const { return m_live; }
    // Replays the queue, fetches the role's data and lays the local taps over it.
    QCoro::Task<void> refresh();
    // The offline screen's retry: resumes a bound device whose record is not loaded.
    QCoro::Task<void> retryNow();

    // Loads the device record and starts everything; records why when it cannot.
    QCoro::Task<void> _resume();
    // Loads "/devices/me", then refreshes and starts polling and the live channel.
    QCoro::Task<void> _loadDevice();
    KdsEdgeRoute &_edgeRoute() const { return m_edge; }
    // The reply as an object; anything else is an answer the screen cannot read.
    static QJsonObject _object(const QJsonValue &reply);
    // (Re)starts the periodic poll.
    void _schedulePoll();
    // (Re)opens the live channel.
    void _connectRealtime();
    // Stops polling and the live channel.
    void _stopLoops();
    // The controller goes: the loops stop and no timer or live channel starts again.
    void _close();

    // For tests and diagnostics: the timers and the live channel.
    const QTimer &pollTimer() const { return m_pollTimer; }
    const QTimer &reconnectTimer() const { return m_reconnectTimer; }
    bool socketOpen() const { return m_socket != nullptr; }

private:
    QCoro::Task<void> _recheckDevice();
    QCoro::Task<void> _loadStaff();
    // A refresh answered with something that is not the data asked for.
    void _notUnderstood(const char *what);
    void _onRealtimeMessage(const QJsonObject &message);
    void _socketLost();
    void _dropSocket();
    void _speak(const DeviceInfo &device);

    KdsContext &m_context;
    KdsEdgeRoute &m_edge;
    KdsTapQueue &m_taps;
    KdsBinding &m_binding;
    RealtimeOpener m_realtime;
    std::chrono::milliseconds m_pollEvery;
    std::chrono::milliseconds m_reconnectAfter;
    std::chrono::milliseconds m_eventDebounce;
    std::chrono::milliseconds m_deviceRecheck;

    bool m_live = false;
    bool m_closing = false;
    // The network's join code was refreshed once in this run.
    bool m_codeRefreshed = false;
    // Local time of the last load of the device record.
    std::optional<QDateTime> m_deviceCheckedAt;
    QTimer m_pollTimer;
    QTimer m_reconnectTimer;
    QTimer m_eventTimer;
    std::unique_ptr<RealtimeStream> m_socket;
};
