// The stored queue of taps in the real protected store (the Secret Service of the test's own
// session): a store the last run left damaged gives back every complete entry, and what cannot be
// read is kept aside as it was, never written over and never sent.
#include "server_fixture.h"

#include "app/i18n/strings.h"
#include "app/net/uuid_v7.h"
#include "app/state/secure_store.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>

#include <sys/mount.h>

class TestStoredQueue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void damagedStoreLosesNothing_data();
    void damagedStoreLosesNothing();
    void fullDiskTapIsNotShownAsKept();
};

namespace {

KeychainSecureStore &keychain()
{
    static KeychainSecureStore store;
    return store;
}

} // namespace

void TestStoredQueue::init()
{
    for (const QString &key : {QStringLiteral("deviceToken"), QStringLiteral("pendingTaps"),
                               QStringLiteral("pendingTapsAside1"), QStringLiteral("pendingTapsAside2")})
        waitForTask(keychain().write(key, std::nullopt));
}

void TestStoredQueue::damagedStoreLosesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("sent");
    QTest::newRow("an entry of an unknown shape") << "shape" << 2;
    QTest::newRow("cut short inside the second entry") << "cut" << 1;
    QTest::newRow("a store of a newer version") << "store" << 0;
}

void TestStoredQueue::damagedStoreLosesNothing()
{
    QFETCH(QString, damage);
    QFETCH(int, sent);
    ServerFixture f;
    const QString station = f.server->demo().hotStationId;
    const devserver::SeededOrder order = f.server->addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
    const QString taskId = order.taskOfStation.value(station);
    f.pair(f.server->bindStation(station));
    const auto tap = [&](int dish) {
        const QJsonObject body{{QStringLiteral("partNo"), 0},
                               {QStringLiteral("clientEventId"), uuidV7()},
                               {QStringLiteral("occurredAt"), isoUtc(QDateTime::currentDateTimeUtc())}};
        return QueuedAction(taskId, QStringLiteral("items/") + order.orderItemIds.at(dish) + QStringLiteral("/start"), body);
    };
    const QString whole = encodePending({tap(0), tap(1)});
    QString text;
    if (damage == u"shape")
        text = whole.left(whole.size() - 1) + QStringLiteral(",{\"kind\":\"tap\"}]");
    else if (damage == u"cut")
        text = whole.left(whole.size() - 30);
    else
        text = QStringLiteral("{\"version\":2,\"entries\":") + whole + QLatin1Char('}');
    waitForTask(keychain().write(QStringLiteral("pendingTaps"), text));
    waitForTask(keychain().write(QStringLiteral("deviceToken"), f.device.token));

    KdsControllerOptions options = ServerFixture::quick();
    options.secure = std::make_unique<KeychainSecureStore>();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is unreadable: "));
    KdsController &c = f.build(std::move(options));
    f.start();
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(f.server->appliedEvents(f.device.id).size(), sent);
    QCOMPARE(waitForTask(keychain().read(QStringLiteral("pendingTapsAside1"))), std::optional<QString>(text));
    QCOMPARE(c.message(), std::optional<QString>(stringsFor(QStringLiteral("ru")).storedTapsAside(1)));
    // A later tap that has to wait is stored over the queue, never over what was kept aside.
    f.server->front().stopListening();
    const KitchenTask *shown = nullptr;
    for (const KitchenTask &t : c.queue().active)
        if (t.id == taskId)
            shown = &t;
    QVERIFY(shown);
    waitForTask(c.markDish(*shown, shown->items.at(1)));
    QCOMPARE(c.pending().size(), 1);
    const std::optional<QString> stored = waitForTask(keychain().read(QStringLiteral("pendingTaps")));
    QVERIFY(stored);
    QCOMPARE(decodePending(*stored), c.pending());
    QCOMPARE(waitForTask(keychain().read(QStringLiteral("pendingTapsAside1"))), std::optional<QString>(text));
}

void TestStoredQueue::fullDiskTapIsNotShownAsKept()
{
    ServerFixture f;
    const QString station = f.server->demo().hotStationId;
    const devserver::SeededOrder order = f.server->addOrder(station, {QStringLiteral("Плов"), QStringLiteral("Лагман")});
    const QString taskId = order.taskOfStation.value(station);
    f.pair(f.server->bindStation(station));
    waitForTask(keychain().write(QStringLiteral("deviceToken"), f.device.token));
    KdsControllerOptions options = ServerFixture::quick();
    options.secure = std::make_unique<KeychainSecureStore>();
    KdsController &c = f.build(std::move(options));
    f.start();
    const auto shown = [&]() -> const KitchenTask * {
        for (const KitchenTask &t : c.queue().active)
            if (t.id == taskId)
                return &t;
        return nullptr;
    };
    QVERIFY(shown());

    // The Secret Service's folder becomes a small file system, filled up: a full disk under the
    // protected store. Mounting one needs the right to; without it there is nothing to test here.
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/keyrings");
    QVERIFY(QDir().mkpath(folder));
    // The keyrings already there go onto the small file system too: a Secret Service that looks
    // again finds its collection as it was, only the disk is full.
    QHash<QString, QByteArray> keyrings;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile in(file.filePath());
        QVERIFY(in.open(QIODevice::ReadOnly));
        keyrings.insert(file.fileName(), in.readAll());
    }
    if (::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("cannot mount a small file system here");
    const auto unmount = qScopeGuard([&] { ::umount2(folder.toLocal8Bit().constData(), MNT_DETACH); });
    for (auto it = keyrings.cbegin(); it != keyrings.cend(); ++it) {
        QFile out(folder + u'/' + it.key());
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(it.value()) == it.value().size());
    }
    QFile filler(folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(1024, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    f.server->front().stopListening();
    QSignalSpy accepted(&c, &KdsController::actionAccepted);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^KDS: the queue of waiting taps is not kept: "));
    waitForTask(c.markDish(*shown(), shown()->items.first()));
    // Neither sent nor stored: not shown as kept, not reported safe, and the cook is told.
    QCOMPARE(c.pending().size(), 1);
    QCOMPARE(shown()->items.first().status, QStringLiteral("WAITING"));
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(c.message(), std::optional<QString>(stringsFor(QStringLiteral("ru")).tapNotSaved()));

    // Room again: the tap is stored by itself, then shown as waiting to be sent and reported safe.
    QVERIFY(filler.remove());
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 8000);
    const std::optional<QString> stored = waitForTask(keychain().read(QStringLiteral("pendingTaps")));
    QVERIFY(stored);
    QCOMPARE(decodePending(*stored), c.pending());
    QVERIFY(shown()->items.first().pending);
    QCOMPARE(shown()->items.first().status, QStringLiteral("COOKING"));
    QVERIFY(c.message() != std::optional<QString>(stringsFor(QStringLiteral("ru")).tapNotSaved()));
    QVERIFY(f.server->front().resumeListening());
    waitForTask(c.refresh());
    QVERIFY(c.pending().isEmpty());
    QCOMPARE(f.server->appliedEvents(f.device.id).size(), 1);
}

QTEST_GUILESS_MAIN(TestStoredQueue)
#include "tst_stored_queue.moc"
