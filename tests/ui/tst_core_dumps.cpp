// The program leaves no core dump behind a crash (it holds the device token) unless
// KDS_ALLOW_CORE_DUMPS=1 says so: the core size limit of the running program, read from /proc, and
// whether it is dumpable, which shows in who owns its /proc files (root when it is not). Run as root,
// the program is started as "nobody" so the two owners differ.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// "Max core file size" of the process: its soft and hard limits as written ("0", "unlimited").
QStringList coreLimit(qint64 pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : limits.readAll().split('\n'))
        if (line.startsWith("Max core file size"))
            return QString::fromLatin1(line.mid(26)).simplified().split(u' ').mid(0, 2);
    return {};
}

} // namespace

class TestCoreDumps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program inherits a core limit that is not zero, as a developer's shell may give.
        rlimit limit{};
        QVERIFY(getrlimit(RLIMIT_CORE, &limit) == 0);
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(1 << 20) : limit.rlim_max;
        QVERIFY2(limit.rlim_cur > 0, "the hard core limit here is 0: nothing to check");
        QVERIFY(setrlimit(RLIMIT_CORE, &limit) == 0);
    }

    void limit_data()
    {
        QTest::addColumn<QString>("allow");
        QTest::addColumn<bool>("kept");
        QTest::newRow("not set") << QString() << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("0") << QStringLiteral("0") << false;
        QTest::newRow("yes") << QStringLiteral("yes") << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
    }

    void limit()
    {
        QFETCH(QString, allow);
        QFETCH(bool, kept);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KDS_ALLOW_CORE_DUMPS"));
        if (!allow.isNull())
            env.insert(QStringLiteral("KDS_ALLOW_CORE_DUMPS"), allow);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A sanitizer build sets the core limit to 0 itself unless told not to.
        const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   sanitizer.isEmpty() ? QStringLiteral("disable_coredump=0") : sanitizer + QStringLiteral(":disable_coredump=0"));
        const bool asRoot = geteuid() == 0;
        const uint runAs = asRoot ? 65534 : geteuid();
        QTemporaryDir home;
        if (asRoot) {
            QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
            for (const char *key : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
                env.insert(QLatin1String(key), home.path());
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            program.setChildProcessModifier([] {
                if (setgid(65534) != 0 || setuid(65534) != 0)
                    _exit(127);
            });
        }
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(qEnvironmentVariable("KDS_BINARY_DIR") + QStringLiteral("/host/vemba_kds"), QStringList());
        QVERIFY(program.waitForStarted());
        // The limit is set first thing in main: wait until it is 0, or (when kept) until the program
        // has gone well past its start and shown its first screen.
        const QStringList none{QStringLiteral("0"), QStringLiteral("0")};
        QStringList limits;
        uint owner = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < (kept ? 1500 : 5000) && program.state() == QProcess::Running) {
            limits = coreLimit(program.processId());
            owner = QFileInfo(QStringLiteral("/proc/%1/environ").arg(program.processId())).ownerId();
            if (!kept && limits == none && owner == 0)
                break;
            QTest::qWait(50);
        }
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished();
        QVERIFY2(running, program.readAll().constData());
        QCOMPARE(limits.size(), 2);
        if (kept) {
            QVERIFY2(limits.first() != u"0", qPrintable(limits.join(u' ')));
            QCOMPARE(owner, runAs);
        } else {
            QCOMPARE(limits, none);
            QCOMPARE(owner, 0u);
        }
    }
};

QTEST_GUILESS_MAIN(TestCoreDumps)
#include "tst_core_dumps.moc"
