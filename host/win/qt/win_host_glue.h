#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <windows.h>

class QWindow;

// Applies the Windows host layer to the program's top-level Qt window: the placement scaled for
// the monitor's DPI when its native window is created, the minimum tracking size, the title bar
// that follows the Windows light/dark setting (again on every colorization change), and no empty
// window at start: the window is cloaked (drawn, but not put on screen) until its first frame is
// ready. Qt itself follows WM_DPICHANGED and keeps its view in the whole client area.
class WinHostGlue : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Arranges for the glue to be installed as soon as the application object exists (the
    // application's entry creates it). Call before that.
    static void install();

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit WinHostGlue(QObject *parent);
    static void createForApplication();
    void attach(QWindow *window);
    void reveal();

    HWND m_window = nullptr;
    bool m_cloaked = false;
};
