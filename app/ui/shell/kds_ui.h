#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class KdsController;
#include "app/ui/core/kds_screen.h"
class KdsTheme;
class KelmarStyle;
class KelmarLook;
class KelmarThemeChoice;
class NetworkThemeController;
class QQmlApplicationEngine;
#include <QQuickWindow>
class ScreenAwake;
class KdsWindowPlacement;

// The program's interface: the QML engine with the kit's style and the kitchen colours following
// the look in effect (the light/dark choice against the desktop's scheme, the network's palette,
// reduced motion), the network's logo for the screens, the root screen and its window. The window is built hidden and shown
// only once everything in it exists, so it never appears empty.
class KdsUi : public QObject
{
    Q_OBJECT

public:
    // Once per process, after the application object exists: the Basic style and the Inter
    // typeface (when installed).
    static void prepareApplication();

    // All three must outlive the interface.
    KdsUi(KdsController &controller, KelmarLook &look, NetworkThemeController &networkTheme,
          QObject *parent = nullptr);
    ~KdsUi() override;

    // Builds the root and its window without showing it; false (with the reasons in errors())
    // when the views do not load. `meanwhile` runs in this thread while the views' types load on
    // the engine's loader thread.
    bool load(const std::function<void()> &meanwhile = {});
    // Shows the window at its place and asks the display to stay awake.
    void show();
    // Shows it where it stood when the program last ended, at most the work area of its monitor
    // (the first start at 10, 10, 1280 × 720), or full screen with the kiosk setting; its place,
    // size and maximised state are kept in the settings store from then on (KdsWindowPlacement).
    void showPlaced();

    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine &engine() const { return *m_engine; }
    KdsScreen &screen() const { return *m_screen; }
    KelmarStyle &style() const { return *m_style; }
    KdsTheme &theme() const { return *m_theme; }
    QStringList errors() const { return m_errors; }
    // Whether the dark colours are in use now.
    bool dark() const;
    // Makes every page of the program once, over the screen as it is: the names of those that
    // failed, with the reasons.
    QStringList checkPages();

signals:
    // Both are emitted in the thread that draws the window (the render thread of a threaded render
    // loop, else this one) as soon as a frame has been handed to the display, and describe what
    // that frame drew: the screen (KdsScreen::Screen) and the controller's active tasks as they
    // stood when the frame took its content. A receiver in another thread is called later, by
    // its own event loop; one that must be on time connects directly and stays thread-safe.
    void frameDrawn(int screen, qsizetype tasks);
    // The first frame of a screen (KdsScreen::Screen) was drawn.
    void firstFrame(int screen, qsizetype tasks);

private:
    void applyTheme();

    KdsController &m_controller;
    KelmarLook &m_look;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    KdsScreen *m_screen;
    KelmarStyle *m_style;
    KdsTheme *m_theme;
    ScreenAwake *m_awake;
    std::unique_ptr<KdsWindowPlacement> m_placement;
    QPointer<QQuickWindow> m_window;
    QStringList m_errors;
    // What the frame being drawn shows: written while the frame takes its content (this thread
    // waits then), read once it is drawn; m_framed is the drawing thread's alone.
    std::atomic<int> m_syncedScreen{-1};
    std::atomic<qsizetype> m_syncedTasks{0};
    QList<int> m_framed;
    class Snapshot;
    Snapshot *m_snapshot;
    int m_fades = 0;
};
