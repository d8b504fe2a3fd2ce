// The local server keeps its network in an SQLite file: bindings, orders, taps, accounts and sessions survive a
// restart on the same data folder; a damaged or foreign file, or a folder in use, stops the start with a clear reason.
#include "devserver/dev_server.h"
#include "peer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace devserver;

namespace {

// Gives a configuration that stores to disk in folder. Calling it again with the same folder
// stands for a restart. The password is set here so that a test can change it for a later start
// and see which one signs in.
Config onDisk(const QString &folder)
{
    Config config = Config::forTests();
    config.inMemory = false;
    config.dataDir = folder;
    config.adminPassword = QStringLiteral("First-start-1");
    return config;
}

// Only the id is fixed; occurredAt is the moment of the call. A tap rebuilt with the same id can
// therefore carry a different time, and the restart test still expects it to count as a duplicate.
QJsonObject tap(const QString &id)
{
    return {{QStringLiteral("clientEventId"), id},
            {QStringLiteral("occurredAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
}

// Uses the order's first task and indexes orderItemIds with dish, so dish must be a valid index
// and belong to that first task.
QString dishStart(const SeededOrder &order, int dish)
{
    return QStringLiteral("/kitchen-tasks/%1/items/%2/start").arg(order.taskIds.first(), order.orderItemIds.at(dish));
}

// Runs SQL on a database file outside the server.
bool tamper(const QString &file, const QStringList &statements)
{
    // The inner block destroys the query and the database handle before removeDatabase runs. Qt
    // requires this order: a connection removed while a handle or query still uses it leaves them
    // invalid and logs a warning.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(file);
        // SQLite creates a missing file on open, so this function can also make a new database, as
        // the "foreign" row needs.
        ok = db.open();
        QSqlQuery query(db);
        // The && stops at the first failure: if opening or one statement fails, the later
        // statements are not run and the result is false.
        for (const QString &statement : statements)
            ok = ok && query.exec(statement);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    return ok;
}


// A data folder whose writes the kernel refuses once squeezed: a small file system of its own (tmpfs, which only
// root may mount) filled up to the last byte, or a limit on the size of the files this process writes
// (RLIMIT_FSIZE, for anyone). release() gives room again.
class Cramped {
public:
    // fullFileSystem limits the folder as a whole, while fileSizeLimit limits each file separately
    // and applies to the entire process, so it must be lifted again.
    enum class Kind { fullFileSystem, fileSizeLimit };

    // A constructor cannot skip a test, so an obstacle is left in skipReason for the caller, who
    // has to look at it before calling squeeze().
    explicit Cramped(Kind kind) : kind_(kind)
    {
        // The data folder is a subfolder of the temporary one, so the tmpfs is mounted over the
        // subfolder and the temporary directory itself stays on the ordinary file system.
        folder_ = dir_.path() + QStringLiteral("/data");
        QDir().mkpath(folder_);
        if (kind_ == Kind::fullFileSystem) {
            if (geteuid() != 0) {
                skipReason = QStringLiteral("mounting a small file system needs root (the file size limit row runs anyway)");
                return;
            }
            if (mount("tmpfs", folder_.toLocal8Bit().constData(), "tmpfs", 0, "size=4m,mode=0700") != 0) {
                skipReason = QStringLiteral("cannot mount a tmpfs here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
                return;
            }
            mounted_ = true;
        }
    }
    // Lifts the limit first, because it would otherwise hold for every later test in this process.
    // The unmount comes before dir_ is destroyed, since members go after this body, so the mount
    // point can then be deleted. MNT_DETACH lets the unmount succeed even while a file in it is
    // still open.
    ~Cramped()
    {
        release();
        if (mounted_)
            umount2(folder_.toLocal8Bit().constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder and restore the same limit a second time.
    Cramped(const Cramped &) = delete;
    Cramped &operator=(const Cramped &) = delete;

    QString folder() const { return folder_; }

    // From now on the folder takes no more bytes than it holds.
    bool squeeze()
    {
        // Fills the file system in blocks of 4096 bytes until a write fails. Only ENOSPC counts as
        // full; another error makes squeeze() return false. errno is read before close, which may
        // change it.
        if (kind_ == Kind::fullFileSystem) {
            const int fd = ::open((folder_ + QStringLiteral("/filler")).toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600);
            if (fd < 0)
                return false;
            const QByteArray block(4096, 'f');
            while (::write(fd, block.constData(), size_t(block.size())) > 0) {
            }
            const bool full = errno == ENOSPC;
            ::close(fd);
            return full;
        }
        // The limit holds per file, so it is derived from the largest file in the folder plus 16
        // KiB. With a largest file of 40960 bytes the limit becomes 57344. Some writes may
        // therefore still succeed after squeeze(), and a test has to keep writing until one is
        // refused.
        qint64 largest = 0;
        for (const QFileInfo &file : QDir(folder_).entryInfoList(QDir::Files))
            largest = std::max(largest, file.size());
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails (EFBIG) instead of ending the process
        // The old limits must be read before the new one is set, as release() puts back exactly
        // this copy.
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return false;
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, which is what allows a process
        // without root rights to raise the soft one again in release().
        limit.rlim_cur = rlim_t(largest + 16 * 1024);
        limited_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return limited_;
    }
    // May be called more than once: the test calls it to make room, and the destructor calls it
    // again. Removing a filler that is already gone does nothing, and limited_ is cleared so the
    // limits are restored only once per squeeze.
    void release()
    {
        if (kind_ == Kind::fullFileSystem)
            QFile::remove(folder_ + QStringLiteral("/filler"));
        if (limited_)
            setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
    }

    // Empty when the folder can be used; otherwise the text shown by QSKIP.
    QString skipReason;

private:
    Kind kind_;
    // Must outlive the mount: the destructor body unmounts folder_ before this member deletes the
    // directory.
    QTemporaryDir dir_;
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    // Holds meaningful limits only after squeeze() has read them; limited_ guards its use.
    rlimit saved_{};
};

} // namespace

// Lets the enum pass through the test data table, which addColumn and QFETCH need. The macro has
// to stand at global scope, hence after the closed namespace.
Q_DECLARE_METATYPE(Cramped::Kind)

class DevServerStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Both servers are alive at the same time. A station bound on the first must not appear among
    // the second's devices, which shows that the test configuration shares no state between
    // servers and names no data file.
    void testsKeepNothing()
    {
        DevServer server(Config::forTests());
        QVERIFY(server.start());
        QVERIFY(server.dataFile().isEmpty());
        server.bindStation();
        DevServer other(Config::forTests());
        QVERIFY(other.start());
        QVERIFY(other.network().devices().all().isEmpty());
    }

    // The first server fills the network inside a block and is destroyed at its end; the second
    // opens the same folder. The handles are declared outside the block because the checks after
    // the restart use them.
    void bindingsAndTapsSurviveARestart()
    {
        QTemporaryDir dir;
        DeviceHandle device, unbound;
        SeededOrder order;
        QString personToken;
        {
            DevServer first(onDisk(dir.path()));
            QVERIFY(first.start());
            QVERIFY(!first.restored());
            QCOMPARE(first.dataFile(), dir.path() + QStringLiteral("/network.sqlite"));
            device = first.bindStation();
            // Bound and then unbound, so that the removal has to survive as well: after the
            // restart this device gets 401, while the station still gets 200.
            unbound = first.bindAssembly();
            QVERIFY(first.unbindDevice(unbound.id));
            order = first.addOrder(first.demo().hotStationId, {QStringLiteral("Лагман"), QStringLiteral("Плов")});
            first.setStopped(first.demo().productByName.value(QStringLiteral("Манты")), true, QStringLiteral("Нет теста"));
            Peer peer(first.baseUrl());
            peer.authorization = device.authorization();
            const Answer applied = peer.post(dishStart(order, 0), tap(QStringLiteral("tap-1")));
            QCOMPARE(applied.status, 200);
            QCOMPARE(applied.json.value(QStringLiteral("duplicate")).toBool(), false);
            personToken = first.personToken(first.adminPhone());
        }

        Config again = onDisk(dir.path());
        // A password different from the first start's shows at the end whether the stored or the
        // configured one is valid.
        again.adminPassword = QStringLiteral("Second-start-2");
        DevServer second(again);
        QString error;
        QVERIFY2(second.start(&error), qPrintable(error));
        QVERIFY(second.restored());
        Peer peer(second.baseUrl());
        peer.authorization = device.authorization();
        QCOMPARE(peer.get(QStringLiteral("/devices/me")).status, 200);
        Peer gone(second.baseUrl());
        gone.authorization = unbound.authorization();
        QCOMPARE(gone.get(QStringLiteral("/devices/me")).status, 401);

        // The tap is there once, and the dish is still cooking.
        const QList<AppliedEvent> events = second.appliedEvents(device.id);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first().clientEventId, QStringLiteral("tap-1"));
        QCOMPARE(events.first().seq, 1);
        // Only dish 0 was started before the restart, so dish 1 checks that the stored status
        // belongs to the single dish and not to the whole task.
        const QJsonArray items = second.task(order.taskIds.first()).value(QStringLiteral("items")).toArray();
        QCOMPARE(items.at(0).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("COOKING"));
        QCOMPARE(items.at(1).toObject().value(QStringLiteral("status")).toString(), QStringLiteral("WAITING"));

        // Sent again after the restart (the screen's queue), it counts as the same tap.
        const Answer replayed = peer.post(dishStart(order, 0), tap(QStringLiteral("tap-1")));
        QCOMPARE(replayed.status, 200);
        QCOMPARE(replayed.json.value(QStringLiteral("duplicate")).toBool(), true);
        QCOMPARE(second.appliedEvents(device.id).size(), 1);
        // A new tap counts on.
        QCOMPARE(peer.post(dishStart(order, 1), tap(QStringLiteral("tap-2"))).status, 200);
        // The numbering goes on from the stored event: tap-1 had seq 1, the replay used up no
        // number, so tap-2 gets 2.
        QCOMPARE(second.appliedEvents(device.id).last().seq, 2);

        // The stop list, the order and the administrator's session are kept; the password is this start's.
        const QJsonArray stopList = peer.get(QStringLiteral("/kds/stop-list"), QUrlQuery{{QStringLiteral("restaurantId"),
                                                                                         second.demo().restaurantId}})
                                        .json.value(QStringLiteral("items")).toArray();
        // Name and reason must match on the same entry; a stopped dish with another reason does
        // not count.
        bool stopped = false;
        for (const QJsonValue &item : stopList)
            stopped = stopped || (item.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Манты") &&
                                  item.toObject().value(QStringLiteral("reason")).toString() == QStringLiteral("Нет теста"));
        QVERIFY2(stopped, QJsonDocument(stopList).toJson().constData());
        QCOMPARE(second.network().kitchen().ordersOf(second.demo().restaurantId).size(), 1);
        Peer admin(second.baseUrl());
        // This token was issued by the first server, so a 200 means that the session itself was
        // stored.
        admin.authorization = QStringLiteral("Bearer ") + personToken;
        QCOMPARE(admin.get(QStringLiteral("/me")).status, 200);
        // Each call uses a new Peer without authorization, so the status depends on the password
        // alone and not on the administrator's session above.
        auto login = [&](const char *password) {
            return Peer(second.baseUrl())
                .post(QStringLiteral("/auth/login"), {{QStringLiteral("login"), second.adminPhone()},
                                                      {QStringLiteral("password"), QLatin1String(password)}})
                .status;
        };
        QCOMPARE(login("Second-start-2"), 200);
        QCOMPARE(login("First-start-1"), 401);
    }

    // Starts three times on one folder: with test accounts, without them, and with them again. The
    // second start has to remove the stored test accounts but leave the administrator's.
    void testAccountsFollowTheStart()
    {
        QTemporaryDir dir;
        {
            DevServer first(onDisk(dir.path()));
            QVERIFY(first.start());
            QVERIFY(first.network().accounts().byLogin(QStringLiteral("+77010000002")));
        }
        Config without = onDisk(dir.path());
        without.testAccounts = false;
        {
            DevServer second(without);
            QVERIFY(second.start());
            QVERIFY(!second.network().accounts().byLogin(QStringLiteral("+77010000002")));
            QVERIFY(second.network().accounts().byLogin(second.adminPhone()));
        }
        DevServer third(onDisk(dir.path()));
        QVERIFY(third.start());
        // Back, with this start's secret: a code made from it signs in.
        const DemoAccount holder = third.demo().accounts.value(QStringLiteral("totp"));
        // Checked before the next line dereferences the same lookup.
        QVERIFY(third.network().accounts().account(holder.id));
        QCOMPARE(third.network().accounts().account(holder.id)->totpSecret, holder.totpSecret);
    }

    // The first start binds a station so that there is something to lose; with resetData the
    // second start on the same folder must report nothing restored and know no devices.
    void resetBeginsAfresh()
    {
        QTemporaryDir dir;
        {
            DevServer first(onDisk(dir.path()));
            QVERIFY(first.start());
            first.bindStation();
        }
        Config reset = onDisk(dir.path());
        reset.resetData = true;
        DevServer second(reset);
        QVERIFY(second.start());
        QVERIFY(!second.restored());
        QVERIFY(second.network().devices().all().isEmpty());
    }

    // A write is acknowledged only once it is stored: on a full disk it is answered 503 with Retry-After and
    // undone (the screens never see it), every tap answered 200 is there after a restart, and the refused tap
    // sent again once there is room counts then.
    void writeThatCannotBeStoredIsRefused_data()
    {
        QTest::addColumn<Cramped::Kind>("kind");
        QTest::newRow("file system full") << Cramped::Kind::fullFileSystem;
        QTest::newRow("file size limit") << Cramped::Kind::fileSizeLimit;
    }

    // Sends taps to a server whose folder has run out of room until one is refused, compares the
    // state in memory with the acknowledged taps, makes room, sends the refused tap again, and
    // finally compares the list after a restart.
    void writeThatCannotBeStoredIsRefused()
    {
        QFETCH(Cramped::Kind, kind);
        // Declared before both servers, so it is destroyed after them and the folder stays mounted
        // as long as either uses it.
        Cramped cramped(kind);
        if (!cramped.skipReason.isEmpty())
            QSKIP(qPrintable(cramped.skipReason));
        DeviceHandle device;
        SeededOrder order;
        QStringList acknowledged;
        QString refused;
        QJsonObject refusedBody;
        QString refusedPath;
        {
            DevServer server(onDisk(cramped.folder()));
            QString error;
            QVERIFY2(server.start(&error), qPrintable(error));
            device = server.bindStation();
            order = server.addOrder(server.demo().hotStationId, {QStringLiteral("Лагман")});
            Peer peer(server.baseUrl());
            peer.authorization = device.authorization();
            const QString undo = QStringLiteral("/kitchen-tasks/%1/items/%2/undo").arg(order.taskIds.first(), order.orderItemIds.first());
            // Only now, since starting the server, binding the station and adding the order have
            // to be stored first.
            QVERIFY(cramped.squeeze());
            // Start and take back the dish until a write finds no room.
            QString shown = QStringLiteral("WAITING");
            // Even numbers start the dish and odd ones undo it, so each acknowledged tap changes
            // its status. If tap-6 is the first one refused, six taps (0 to 5) were acknowledged,
            // the last was an undo, and shown is WAITING. The bound of 400 ends the loop if no
            // write ever fails.
            for (int i = 0; i < 400 && refused.isEmpty(); ++i) {
                const bool start = i % 2 == 0;
                const QString id = QStringLiteral("tap-%1").arg(i);
                QJsonObject body = tap(id);
                // The undo body also names COOKING, the status the start just before it had set.
                if (!start)
                    body.insert(QStringLiteral("status"), QStringLiteral("COOKING"));
                const QString path = start ? dishStart(order, 0) : undo;
                const Answer answer = peer.post(path, body);
                if (answer.status == 200) {
                    acknowledged.append(id);
                    shown = start ? QStringLiteral("COOKING") : QStringLiteral("WAITING");
                    continue;
                }
                QCOMPARE(answer.status, 503);
                QCOMPARE(answer.errorCode(), QStringLiteral("STORAGE_UNAVAILABLE"));
                QVERIFY(!answer.errorMessage().isEmpty());
                QVERIFY(answer.header("Retry-After").toInt() > 0);
                // Setting this ends the loop. Id, body and path are kept so that exactly the same
                // request can be sent again later.
                refused = id;
                refusedBody = body;
                refusedPath = path;
            }
            QVERIFY2(!refused.isEmpty(), "every write found room");
            // Undone: the dish is as the last acknowledged tap left it, and the refused tap is not counted.
            const QJsonArray items = server.task(order.taskIds.first()).value(QStringLiteral("items")).toArray();
            QCOMPARE(items.at(0).toObject().value(QStringLiteral("status")).toString(), shown);
            QCOMPARE(server.appliedEvents(device.id).size(), acknowledged.size());
            // A read is still answered; with room again the same tap is taken as new.
            QCOMPARE(peer.get(QStringLiteral("/devices/me")).status, 200);
            cramped.release();
            const Answer again = peer.post(refusedPath, refusedBody);
            QCOMPARE(again.status, 200);
            // Not a duplicate: the refusal must not have left the id behind as already applied.
            QCOMPARE(again.json.value(QStringLiteral("duplicate")).toBool(), false);
            // Appended last because it was applied last; the comparison after the restart is
            // sensitive to order.
            acknowledged.append(refused);
        }
        DevServer restarted(onDisk(cramped.folder()));
        QString error;
        QVERIFY2(restarted.start(&error), qPrintable(error));
        QStringList kept;
        for (const AppliedEvent &event : restarted.appliedEvents(device.id))
            kept.append(event.clientEventId);
        // Compares ids and order, so a lost tap, an extra one or a changed sequence fails the
        // test.
        QCOMPARE(kept, acknowledged);
    }

    // The first server stays alive while the second tries the same folder. The reason must name
    // the folder as well as say that it is in use.
    void folderInUseByAnotherServer()
    {
        QTemporaryDir dir;
        DevServer first(onDisk(dir.path()));
        QVERIFY(first.start());
        DevServer second(onDisk(dir.path()));
        QString error;
        QVERIFY(!second.start(&error));
        QVERIFY2(error.contains(QStringLiteral("in use")) && error.contains(dir.path()), qPrintable(error));
    }

    // damage selects what the test does to the file, and reason is a fragment that the start error
    // must contain.
    void damagedDatabaseStopsTheStart_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << QStringLiteral("garbage") << QStringLiteral("cannot be read");
        // The expected fragment is just the file name, so this row does not fix the wording of the
        // reason.
        QTest::newRow("cut in half") << QStringLiteral("truncate") << QStringLiteral("network.sqlite");
        QTest::newRow("another program's database") << QStringLiteral("foreign") << QStringLiteral("not a vemba_devserver database");
        QTest::newRow("made by a newer server") << QStringLiteral("newer") << QStringLiteral("newer vemba_devserver");
        QTest::newRow("a task of no order") << QStringLiteral("orphan") << QStringLiteral("belongs to no order");
        QTest::newRow("a time that is text") << QStringLiteral("type") << QStringLiteral("orders.created_at is not a time");
    }

    void damagedDatabaseStopsTheStart()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/network.sqlite");
        // These two rows build the file without a server. The others need a proper database first
        // and then spoil it.
        if (damage == QLatin1String("garbage") || damage == QLatin1String("foreign")) {
            if (damage == QLatin1String("garbage")) {
                QFile out(file);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(QByteArray(8192, 'x'));
            } else {
                QVERIFY(tamper(file, {QStringLiteral("CREATE TABLE recipes (id TEXT)")}));
            }
        } else {
            {
                // The block closes the server before the file is changed from outside.
                DevServer first(onDisk(dir.path()));
                QVERIFY(first.start());
                // Gives the "orphan" and "type" rows an order to delete or alter.
                first.addOrder(first.demo().hotStationId, {QStringLiteral("Лагман")});
            }
            if (damage == QLatin1String("truncate")) {
                QFile cut(file);
                QVERIFY(cut.open(QIODevice::ReadWrite));
                // Ensures that more than 4096 bytes remain after the cut, so the file still begins
                // with a whole SQLite header and fails further in. A file of 65536 bytes would be
                // cut to 32768.
                QVERIFY(cut.size() > 8192);
                QVERIFY(cut.resize(cut.size() / 2));
            } else if (damage == QLatin1String("newer")) {
                QVERIFY(tamper(file, {QStringLiteral("UPDATE meta SET value = '99' WHERE key = 'schema'")}));
            } else if (damage == QLatin1String("orphan")) {
                // SQLite checks foreign keys only on connections that turn this on, so the order
                // can be deleted while its task stays.
                QVERIFY(tamper(file, {QStringLiteral("DELETE FROM orders")}));
            } else {
                // Reached by "type", but also by any damage value that has no branch of its own,
                // so a new row needs its own branch above.
                QVERIFY(tamper(file, {QStringLiteral("UPDATE orders SET created_at = 'yesterday'")}));
            }
        }
        DevServer server(onDisk(dir.path()));
        QString error;
        QVERIFY(!server.start(&error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Whatever the damage, the message must also give the full path of the file.
        QVERIFY2(error.contains(file), qPrintable(error));
    }
};

// Runs the slots with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DevServerStoreTest)
#include "tst_devserver_store.moc"
