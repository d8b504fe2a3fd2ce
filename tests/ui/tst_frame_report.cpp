// The frame reports of the interface name what the frame really drew. With a threaded render loop
// (a real X display) a frame is drawn and swapped while the interface thread goes on; here the
// screen changes from the station to the bind screen exactly then, while a station frame is still
// in the render thread, and the bind screen's first frame must be one that drew it.

#include "ui_fixture.h"

#include "app/state/controller_test_seam.h"
#include "app/state/shared_run.h"

#include <QThread>

#include <algorithm>
#include <atomic>

class TestFrameReport : public QObject
{
    Q_OBJECT

private slots:
    void namesTheScreenTheFrameDrew()
    {
        UiFixture f;
        const QString hot = f.server->demo().hotStationId;
        for (int i = 0; i < 3; ++i)
            f.server->addOrder(hot, {QStringLiteral("Плов")});
        f.pair(f.server->bindStation(hot));
        // Started before its first frame: the station is the first screen drawn.
        KdsController &c = f.open();

        // What each frame really drew, seen from the drawing thread: the screen when the frame took
        // its content, and whether a frame of the bind screen has been drawn yet.
        std::atomic<int> synced{-1};
        std::atomic<bool> bindDrawn{false};
        std::atomic<bool> threaded{false};
        QThread *const gui = QThread::currentThread();
        connect(f.window(), &QQuickWindow::beforeSynchronizing, this, [&] {
            synced = int(f.ui->screen().screen());
        }, Qt::DirectConnection);
        connect(f.window(), &QQuickWindow::afterRendering, this, [&] {
            if (QThread::currentThread() != gui)
                threaded = true;
            if (synced == int(KdsScreen::Bind))
                bindDrawn = true;
        }, Qt::DirectConnection);

        struct First
        {
            int screen;
            qsizetype tasks;
            bool bindDrawn;
        };
        QList<First> firsts;
        std::atomic<bool> stationDrawn{false};
        connect(f.ui.get(), &KdsUi::firstFrame, this, [&](int screen, qsizetype tasks) {
            firsts.append({screen, tasks, bindDrawn});
        }, Qt::DirectConnection);
        connect(f.ui.get(), &KdsUi::frameDrawn, this, [&](int screen, qsizetype tasks) {
            if (screen == KdsScreen::Station && tasks == 3)
                stationDrawn = true;
        }, Qt::DirectConnection);

        QTRY_VERIFY_WITH_TIMEOUT(stationDrawn, 10000);
        QTRY_VERIFY(std::any_of(firsts.cbegin(), firsts.cend(), [](const First &x) { return x.screen == KdsScreen::Station; }));

        // While a station frame takes its content, the device is forgotten: the screen becomes the
        // bind screen before that frame is on the display (at once with a render thread).
        std::atomic<bool> asked{false};
        const QMetaObject::Connection hook = connect(f.window(), &QQuickWindow::afterSynchronizing, this, [&] {
            if (synced != int(KdsScreen::Station) || asked.exchange(true))
                return;
            QMetaObject::invokeMethod(this, [&c] { detach(KdsControllerTestSeam::forget(c, false), "forget"); },
                                      Qt::QueuedConnection);
        }, Qt::DirectConnection);
        f.window()->update();
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(firsts.cbegin(), firsts.cend(), [](const First &x) { return x.screen == KdsScreen::Bind; }),
            10000);
        disconnect(hook);
        qInfo("render loop: %s", threaded ? "threaded" : "in the interface thread");

        // Every screen's first frame once, in order, each reported only after a frame of it was drawn.
        QList<int> order;
        for (const First &x : firsts)
            order.append(x.screen);
        QCOMPARE(order, (QList<int>{KdsScreen::Station, KdsScreen::Bind}));
        QCOMPARE(firsts.at(0).tasks, qsizetype(3));
        QVERIFY2(firsts.at(1).bindDrawn, "the bind screen was reported before a frame of it was drawn");
    }
};

QTEST_MAIN(TestFrameReport)
#include "tst_frame_report.moc"
