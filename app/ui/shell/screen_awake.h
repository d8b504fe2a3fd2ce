#pragma once

#include <QObject>

#include <optional>

// Keeps the display awake while the program runs: on Linux it asks the desktop's screen saver
// (org.freedesktop.ScreenSaver over the session bus) not to start, and lets go when destroyed.
// Without a session bus or such a service nothing happens.
class ScreenAwake : public QObject
{
    Q_OBJECT

public:
    explicit ScreenAwake(QObject *parent = nullptr);
    ~ScreenAwake() override;

    // Sends the request without waiting for the answer.
    void inhibit();
    bool inhibited() const { return m_cookie.has_value(); }

signals:
    void inhibitedChanged();

private:
    std::optional<uint> m_cookie;
};
