#include "app/ui/shell/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int coordinateLimit = 100000;

} // namespace

const QString KdsWindowPlacement::placeKey = QStringLiteral("kds.window");
const QString KdsWindowPlacement::kioskKey = QStringLiteral("kds.kiosk");

QString KdsWindowPlace::encode() const
{
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(maximized ? 1 : 0);
}

std::optional<KdsWindowPlace> KdsWindowPlace::decode(const QString &text)
{
    const QStringList parts = text.trimmed().split(u',');
    if (parts.size() != 5)
        return std::nullopt;
    int values[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok || values[i] < -coordinateLimit || values[i] > coordinateLimit)
            return std::nullopt;
    }
    if (values[2] < 1 || values[3] < 1 || (values[4] != 0 && values[4] != 1))
        return std::nullopt;
    return KdsWindowPlace{QRect(values[0], values[1], values[2], values[3]), values[4] == 1};
}

KdsWindowPlace kdsFitWindow(const KdsWindowPlace &wanted, const QList<QRect> &workAreas, QSize minimum,
                            QMargins frameMargins)
{
    if (workAreas.isEmpty())
        return wanted;
    QRect area = workAreas.first();
    const QPoint centre = wanted.frame.center();
    const auto holding = std::find_if(workAreas.cbegin(), workAreas.cend(),
                                      [&centre](const QRect &a) { return a.contains(centre); });
    if (holding != workAreas.cend()) {
        area = *holding;
    } else {
        qint64 most = 0;
        for (const QRect &a : workAreas) {
            const QRect shared = a.intersected(wanted.frame);
            const qint64 overlap = qint64(shared.width()) * shared.height();
            if (overlap > most) {
                most = overlap;
                area = a;
            }
        }
    }
    const QSize minimumFrame(minimum.width() + frameMargins.left() + frameMargins.right(),
                             minimum.height() + frameMargins.top() + frameMargins.bottom());
    const QSize size = wanted.frame.size().expandedTo(minimumFrame).boundedTo(area.size());
    const int x = std::clamp(wanted.frame.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(wanted.frame.y(), area.top(), area.top() + area.height() - size.height());
    return {QRect(QPoint(x, y), size), wanted.maximized};
}

KdsWindowPlacement::KdsWindowPlacement(QWindow &window, ReadFn read, WriteFn write, QObject *parent)
    : QObject(parent)
    , m_window(&window)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    m_storeSoon.setSingleShot(true);
    m_storeSoon.setInterval(500);
    connect(&m_storeSoon, &QTimer::timeout, this, &KdsWindowPlacement::store);
}

KdsWindowPlacement::~KdsWindowPlacement()
{
    if (m_following)
        store();
}

bool KdsWindowPlacement::kiosk() const
{
    const QString value = m_read(kioskKey).value_or(QString()).trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"on" || value == u"yes";
}

QList<QRect> KdsWindowPlacement::workAreas()
{
    QList<QRect> areas;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    return areas;
}

void KdsWindowPlacement::show()
{
    if (!m_window)
        return;
    if (const std::optional<QString> stored = m_read(placeKey))
        if (const std::optional<KdsWindowPlace> place = KdsWindowPlace::decode(*stored))
            m_place = *place;
    // Fitted once without the frame for a host layer that places the native window as it is made,
    // then again with the frame the platform tells once it exists.
    m_place = kdsFitWindow(m_place, workAreas(), m_window->minimumSize());
    m_window->setProperty(placementProperty, m_place.frame);
    m_window->create();
    const QMargins margins = m_window->frameMargins();
    m_place = kdsFitWindow(m_place, workAreas(), m_window->minimumSize(), margins);
    if (m_window->frameGeometry() != m_place.frame)
        m_window->setGeometry(m_place.frame.marginsRemoved(margins));
    if (kiosk()) {
        if (QScreen *screen = QGuiApplication::screenAt(m_place.frame.center()))
            m_window->setScreen(screen);
        m_window->showFullScreen();
        return;
    }
    if (m_place.maximized)
        m_window->showMaximized();
    else
        m_window->show();
    // Where the frame is known only once the window is shown (a window manager's decorations),
    // the window is fitted again with it.
    QTimer::singleShot(300, this, [this] {
        if (!m_window || m_window->windowStates() != Qt::WindowNoState)
            return;
        const QMargins shown = m_window->frameMargins();
        const KdsWindowPlace fitted = kdsFitWindow({m_window->frameGeometry(), false}, workAreas(),
                                                   m_window->minimumSize(), shown);
        if (fitted.frame != m_window->frameGeometry())
            m_window->setGeometry(fitted.frame.marginsRemoved(shown));
    });
    m_following = true;
    follow();
}

void KdsWindowPlacement::follow()
{
    const auto changed = [this] { m_storeSoon.start(); };
    connect(m_window, &QWindow::xChanged, this, changed);
    connect(m_window, &QWindow::yChanged, this, changed);
    connect(m_window, &QWindow::widthChanged, this, changed);
    connect(m_window, &QWindow::heightChanged, this, changed);
    connect(m_window, &QWindow::windowStateChanged, this, changed);
}

void KdsWindowPlacement::store()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Minimised or full screen, the last place stands; maximised, the normal frame from before.
    if (states & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    m_place.maximized = states.testFlag(Qt::WindowMaximized);
    if (!m_place.maximized)
        m_place.frame = m_window->frameGeometry();
    const QString text = m_place.encode();
    if (m_read(placeKey) != text)
        m_write(placeKey, text);
}
