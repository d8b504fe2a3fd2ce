#pragma once

// The real program's interface over a controller bound to the local server, offscreen: find the
// views' controls by their keys (objectName), press them as a finger would, look at the window.

#include "server_fixture.h"

#include "kit/controls/kelmar_window.h"
#include "app/ui/core/kds_screen.h"
#include "app/ui/shell/kds_ui.h"
#include "app/ui/station/station_model.h"
#include "app/ui/sheets/screen_menu_model.h"
#include "app/ui/sheets/top_bar_model.h"
#include "app/entry/update_services.h"
#include "kit/theme/kelmar_look.h"
#include "kit/theme/network_theme_controller.h"
#include "kit/update/update_installer.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

struct UiFixture : ServerFixture
{
    std::unique_ptr<KdsUi> ui;
    // The update checker the screens read, not started: tests run its checks themselves.
    std::unique_ptr<KelmarUpdate> update;
    // Where that checker keeps a downloaded release.
    QTemporaryDir updateFolder;
    // The network theme (restored from the settings store, never fetched unless a test asks) and
    // the look the interface follows.
    std::unique_ptr<NetworkThemeController> networkTheme;
    std::unique_ptr<KelmarLook> look;

    UiFixture() { KdsUi::prepareApplication(); }
    ~UiFixture()
    {
        // The window goes before the controller it reads; the controller's requests under way end
        // while everything they resume into is alive.
        ui.reset();
        look.reset();
        networkTheme.reset();
        update.reset();
        drain();
        controller.reset();
    }

    // Lets the controller's running requests and the refreshes they start come to an end.
    void drain()
    {
        if (!controller)
            return;
        server->resetFaults();
        KdsControllerTestSeam::stopLoops(*controller);
        QElapsedTimer timer;
        timer.start();
        qint64 quietSince = 0;
        while (timer.elapsed() < 4000) {
            const auto recorded = server->front().log().recorded();
            const bool busy = std::any_of(recorded.cbegin(), recorded.cend(),
                                          [](const auto &r) { return r.status == 0; });
            const qsizetype seen = recorded.size();
            QTest::qWait(25);
            if (busy || server->front().log().recorded().size() != seen)
                quietSince = timer.elapsed();
            else if (timer.elapsed() - quietSince > 150)
                break;
        }
        KdsControllerTestSeam::stopLoops(*controller);
    }

    // The local server offers a newer release, read through its own manifest and kept with a way
    // to start installers (the Linux program offers none of the release's itself); the screens
    // read the checker made for it, which has checked once. `adjust` changes what it may ask.
    void offerNewerRelease(KdsController &c, const std::function<void(KelmarUpdateServices &)> &adjust = {})
    {
        server->network().release().settings.makeNewer();
        KelmarUpdateServices services = kdsUpdateServices(c);
        const QString manifest = server->origin().toString() + QStringLiteral("/manifest.json");
        services.read = [manifest](const QString &key) -> std::optional<QString> {
            if (key == KelmarUpdate::manifestUrlKey)
                return manifest;
            return std::nullopt;
        };
        services.installer = std::make_shared<const WindowsUpdateInstaller>(
            updateFolder.path(), updateFolder.path(),
            [](const QString &, const QStringList &, const QString &) { return true; });
        if (adjust)
            adjust(services);
        ui->screen().setUpdate(nullptr);
        update = std::make_unique<KelmarUpdate>(KelmarAppInfo::load(), services);
        ui->screen().setUpdate(update.get());
        waitForTask(update->check());
    }

    // Builds the controller and the interface, shows the window at the size and starts.
    KdsController &open(QSize size = {1280, 720}, KdsControllerOptions options = quick(), bool startNow = true,
                        const QString &directoryUrl = {})
    {
        KdsController &c = build(std::move(options), directoryUrl);
        const auto read = [p = prefs.get()](const QString &key) { return p->read(key); };
        const auto write = [p = prefs.get()](const QString &key, const std::optional<QString> &value) {
            p->write(key, value);
        };
        networkTheme = std::make_unique<NetworkThemeController>(read, write);
        look = std::make_unique<KelmarLook>(*theme, networkTheme.get(), read, write);
        ui = std::make_unique<KdsUi>(c, *look, *networkTheme);
        update = KelmarUpdate::released(kdsUpdateServices(c));
        ui->screen().setUpdate(update.get());
        if (!ui->load())
            qFatal("the views do not load: %s", qPrintable(ui->errors().join(u'\n')));
        ui->window()->resize(size);
        ui->show();
        if (startNow)
            start();
        return c;
    }

    QQuickWindow *window() const { return ui->window(); }

    // Every item of the window, popups included, whose objectName is `name`; visible ones first.
    QList<QQuickItem *> items(const QString &name) const
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == name)
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window()->contentItem());
        std::stable_partition(found.begin(), found.end(), [](QQuickItem *i) { return shown(i); });
        return found;
    }

    QQuickItem *item(const QString &name) const
    {
        const QList<QQuickItem *> all = items(name);
        return all.isEmpty() ? nullptr : all.first();
    }

    // Shown: it and every ancestor visible.
    static bool shown(const QQuickItem *item)
    {
        for (const QQuickItem *p = item; p; p = p->parentItem())
            if (!p->isVisible() || p->opacity() <= 0)
                return false;
        return true;
    }

    bool isShown(const QString &name) const
    {
        const QQuickItem *i = item(name);
        return i && shown(i);
    }

    // A child item (at any depth) of type Text, its text.
    static QString textOf(const QQuickItem *item)
    {
        if (!item)
            return {};
        const QVariant own = item->property("text");
        if (own.isValid())
            return own.toString();
        for (const QQuickItem *child : item->childItems())
            if (const QString t = textOf(child); !t.isEmpty())
                return t;
        return {};
    }

    QString text(const QString &name) const { return textOf(item(name)); }

    // Every text shown inside the item, in tree order.
    static QStringList textsIn(const QQuickItem *item)
    {
        QStringList texts;
        std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *i) {
            if (!shown(i))
                return;
            if (i->inherits("QQuickText")) {
                const QString t = i->property("text").toString();
                if (!t.isEmpty())
                    texts.append(t);
            }
            for (const QQuickItem *child : i->childItems())
                walk(child);
        };
        walk(item);
        return texts;
    }

    // A finger tap at the centre of the item, once it is scrolled into view and has come to rest
    // inside the window (a sheet slides in); false when it is not shown.
    bool tap(const QString &name)
    {
        QQuickItem *i = item(name);
        if (!i || !shown(i))
            return false;
        KelmarWindow::ensureVisible(i);
        QPointF centre;
        QPointF before(-1, -1);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) {
            centre = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
            const bool inside = QRectF(0, 0, window()->width(), window()->height()).contains(centre);
            if (inside && centre == before)
                break;
            before = centre;
            QTest::qWait(30);
        }
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // A finger's swipe across the window: pressed at `from`, moved by `by` in `steps` steps
    // `stepMs` apart, and let go where it stands (at speed, unless `holdMs` keeps it still first).
    void swipe(QPoint from, QPoint by, int steps, int stepMs, int holdMs = 0)
    {
        QTest::touchEvent(window(), touchScreen()).press(0, from, window());
        QPoint at = from;
        for (int step = 1; step <= steps; ++step) {
            QTest::qWait(stepMs);
            at = from + by * step / steps;
            QTest::touchEvent(window(), touchScreen()).move(0, at, window());
        }
        if (holdMs > 0) {
            QTest::qWait(holdMs);
            QTest::touchEvent(window(), touchScreen()).move(0, at, window());
        }
        QTest::touchEvent(window(), touchScreen()).release(0, at, window());
    }

    // A finger's tap at a point of the window.
    void touchTap(QPoint at)
    {
        QTest::touchEvent(window(), touchScreen()).press(0, at, window());
        QTest::qWait(80);
        QTest::touchEvent(window(), touchScreen()).release(0, at, window());
    }

    // Waits until the flickable's content has stood still for a few frames, as a cook sees it at
    // rest; `position` is "contentX" or "contentY".
    bool comesToRest(QQuickItem *flickable, const char *position)
    {
        double last = flickable->property(position).toDouble();
        int still = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            QTest::qWait(16);
            const double now = flickable->property(position).toDouble();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still >= 3)
                return true;
        }
        return false;
    }

    static QPointingDevice *touchScreen()
    {
        static QPointingDevice *device = QTest::createTouchDevice();
        return device;
    }

    // Waits until the item is shown (or gone with `shownWanted` false).
    bool waitFor(const QString &name, bool shownWanted = true, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            if (isShown(name) == shownWanted)
                return true;
            QTest::qWait(20);
        }
        return isShown(name) == shownWanted;
    }

    StationModel *station() const { return window()->findChild<StationModel *>(); }
    TopBarModel *bar() const { return window()->findChild<TopBarModel *>(); }

    // Lets the scene graph lay out and draw what changed.
    void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
};
