#include "win/qt/win_host_glue.h"

#include "win/title_bar.h"
#include "win/window_metrics.h"
#include "win/window_rules.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <QWindow>

#include <dwmapi.h>

namespace {

// WM_DWMCOLORIZATIONCOLORCHANGED is not in every SDK's headers.
constexpr UINT colorizationChanged = 0x0320;
// DWMWA_CLOAK: the window is composed but not shown.
constexpr DWORD cloakAttribute = 13;
// A window whose first frame never comes is shown after this anyway.
constexpr int revealLimitMs = 5000;

} // namespace

void WinHostGlue::install()
{
    // Runs inside the QCoreApplication constructor, before any window exists.
    qAddPreRoutine(&WinHostGlue::createForApplication);
}

void WinHostGlue::createForApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    auto *glue = new WinHostGlue(app);
    app->installEventFilter(glue);
    app->installNativeEventFilter(glue);
}

WinHostGlue::WinHostGlue(QObject *parent)
    : QObject(parent)
{
}

bool WinHostGlue::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::PlatformSurface)
        return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window || window->parent() || window->type() != Qt::Window)
        return false;
    const auto kind = static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType();
    if (kind == QPlatformSurfaceEvent::SurfaceCreated && !m_window)
        attach(window);
    else if (kind == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed
             && reinterpret_cast<HWND>(window->winId()) == m_window) {
        m_window = nullptr;
        m_cloaked = false;
    }
    return false;
}

void WinHostGlue::attach(QWindow *window)
{
    using namespace kds::win;
    m_window = reinterpret_cast<HWND>(window->winId());
    // The native window exists but is not shown yet: place it as the host places its own window,
    // at the frame the program asks for where it does (its kept place fitted to the monitor).
    Placement logical = hostWindowPlacement;
    if (const QRect asked = window->property("kdsPlacement").toRect(); asked.isValid())
        logical = {asked.x(), asked.y(), asked.width(), asked.height()};
    const Placement placement = scalePlacement(logical, dpiAt({logical.x, logical.y}));
    ::SetWindowPos(m_window, nullptr, placement.x, placement.y, placement.width, placement.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    applyTitleBarTheme(m_window);

    // Shown with its first frame, not before.
    const BOOL cloak = TRUE;
    m_cloaked = SUCCEEDED(::DwmSetWindowAttribute(m_window, cloakAttribute, &cloak, sizeof cloak));
    if (!m_cloaked)
        return;
    if (auto *quick = qobject_cast<QQuickWindow *>(window))
        connect(quick, &QQuickWindow::frameSwapped, this, &WinHostGlue::reveal,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(revealLimitMs, this, &WinHostGlue::reveal);
}

void WinHostGlue::reveal()
{
    if (!m_cloaked || !m_window)
        return;
    m_cloaked = false;
    const BOOL cloak = FALSE;
    ::DwmSetWindowAttribute(m_window, cloakAttribute, &cloak, sizeof cloak);
}

bool WinHostGlue::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG" || !m_window)
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    if (msg->hwnd != m_window)
        return false;
    switch (msg->message) {
    case colorizationChanged:
        kds::win::applyTitleBarTheme(m_window);
        return false; // Qt may look at it too
    case WM_GETMINMAXINFO:
        if (kds::win::applyMinimumTrackSize(m_window, reinterpret_cast<MINMAXINFO *>(msg->lParam),
                                            kds::win::hostMinimumClient)) {
            *result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}
