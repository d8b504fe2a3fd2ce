// The log on disk: every secret the program knows, through every way a line reaches the log, is
// masked in the file (and the rest of the line kept); phone numbers are shortened; the file turns
// over at its size with a fixed number kept; the text has its time and level.
#include "app/entry/masked_secure_store.h"
#include "kit/diag/diag_log.h"
#include "kit/diag/log_redactor.h"
#include "memory_secure_store.h"
#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

Q_LOGGING_CATEGORY(kdsTestCategory, "kds.test")

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using Logger = std::function<void(const QString &)>;

// Every way a line reaches the log.
QList<QPair<QString, Logger>> loggingPaths()
{
    return {
        {QStringLiteral("qDebug noquote"), [](const QString &t) { qDebug().noquote() << "KDS: request failed:" << t; }},
        {QStringLiteral("qDebug quoted"), [](const QString &t) { qDebug() << "KDS: request failed:" << t; }},
        {QStringLiteral("qInfo"), [](const QString &t) { qInfo("KDS: %s", qPrintable(t)); }},
        {QStringLiteral("qWarning"), [](const QString &t) { qWarning().noquote() << t; }},
        {QStringLiteral("qCritical"), [](const QString &t) { qCritical().noquote() << t; }},
        {QStringLiteral("category"), [](const QString &t) { qCWarning(kdsTestCategory).noquote() << t; }},
        {QStringLiteral("DiagLog::line"), [](const QString &t) { DiagLog::line(QtWarningMsg, QStringLiteral("KDS: ") + t); }},
        {QStringLiteral("another thread"), [](const QString &t) {
             QThread *thread = QThread::create([t] { qDebug().noquote() << "KDS: from a thread" << t; });
             thread->start();
             thread->wait();
             delete thread;
         }},
        {QStringLiteral("several lines"), [](const QString &t) { qWarning().noquote() << "first line\n" + t + "\nlast line"; }},
        {QStringLiteral("script console"), [](const QString &t) {
             QJSEngine engine;
             engine.installExtensions(QJSEngine::ConsoleExtension);
             engine.globalObject().setProperty(QStringLiteral("text"), t);
             engine.evaluate(QStringLiteral("console.warn('KDS: from a script ' + text)"));
         }},
    };
}

} // namespace

class TestDiagLog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        DiagLog::stop();
        LogRedactor::clearSecrets();
    }

    void secretsNeverReachTheFile_data()
    {
        QTest::addColumn<QString>("line");     // what is logged
        QTest::addColumn<QStringList>("secrets"); // none of these may be in the file
        QTest::addColumn<QStringList>("kept");    // these stay

        const QString token = QStringLiteral("dvc_7f3a9c1e5b2d4f6a8c0e1b3d5f7a9c2e");
        QTest::newRow("device token as stored") << QStringLiteral("unexpected reply for ") + token
                                                << QStringList{token, token.left(16)} << QStringList{QStringLiteral("unexpected reply for")};
        QTest::newRow("device token in an address")
            << QStringLiteral("wss://kitchen.example.com/api/v1/ws?token=") + token + QStringLiteral("&lang=ru")
            << QStringList{token} << QStringList{QStringLiteral("lang=ru"), QStringLiteral("kitchen.example.com")};
        QTest::newRow("bearer header") << QStringLiteral("Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhZG1pbiJ9.c2lnbmF0dXJl")
                                       << QStringList{QStringLiteral("eyJhbGciOiJIUzI1NiJ9"), QStringLiteral("c2lnbmF0dXJl")}
                                       << QStringList{};
        QTest::newRow("access and refresh tokens") << QStringLiteral(R"({"accessToken":"acc-91b2c3d4e5","refreshToken": "ref-a1b2c3d4e5f6","expiresIn":900})")
                                                   << QStringList{QStringLiteral("acc-91b2c3d4e5"), QStringLiteral("ref-a1b2c3d4e5f6")}
                                                   << QStringList{QStringLiteral("expiresIn")};
        QTest::newRow("sign-in body") << QStringLiteral(R"({"login":"+77010000001","password":"Kitchen#2027!"})")
                                      << QStringList{QStringLiteral("Kitchen#2027!"), QStringLiteral("77010000001"), QStringLiteral("7010000001")}
                                      << QStringList{QStringLiteral("login"), QStringLiteral("+77…01")};
        QTest::newRow("new password") << QStringLiteral("newPassword=Zz9-Kitchen-Night&confirm=1")
                                      << QStringList{QStringLiteral("Zz9-Kitchen-Night")} << QStringList{QStringLiteral("confirm=1")};
        QTest::newRow("password in words") << QStringLiteral("sign-in with password S3cret-Pass failed")
                                           << QStringList{QStringLiteral("S3cret-Pass")} << QStringList{QStringLiteral("failed")};
        QTest::newRow("one-time code") << QStringLiteral(R"(second factor {"challengeId":"ch-1","code":"482913"})")
                                       << QStringList{QStringLiteral("482913")} << QStringList{QStringLiteral("challengeId")};
        QTest::newRow("code in words") << QStringLiteral("the totp code 482913 was refused")
                                       << QStringList{QStringLiteral("482913")} << QStringList{QStringLiteral("was refused")};
        QTest::newRow("backup codes") << QStringLiteral(R"({"backupCodes":["7KQ2-MD4X","P9ZL-3W8R","H2J4-K6L8"],"ok":true})")
                                      << QStringList{QStringLiteral("7KQ2-MD4X"), QStringLiteral("P9ZL-3W8R"), QStringLiteral("H2J4-K6L8")}
                                      << QStringList{QStringLiteral("\"ok\":true")};
        QTest::newRow("second factor secret") << QStringLiteral("otpauth://totp/Vemba:admin?secret=JBSWY3DPEHPK3PXP&issuer=Vemba")
                                              << QStringList{QStringLiteral("JBSWY3DPEHPK3PXP")} << QStringList{QStringLiteral("issuer=Vemba")};
        QTest::newRow("phone with spaces") << QStringLiteral("no server knows +7 701 234 56 78")
                                           << QStringList{QStringLiteral("701 234 56 78"), QStringLiteral("234")}
                                           << QStringList{QStringLiteral("+77…78")};
        QTest::newRow("phone without plus") << QStringLiteral("phone 87012345678 unknown")
                                            << QStringList{QStringLiteral("87012345678")} << QStringList{QStringLiteral("87…78 unknown")};
    }

    // Each line through every path: the secrets are nowhere in the file, the rest of the line is.
    void secretsNeverReachTheFile()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, secrets);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        DiagLog::Options options;
        options.folder = dir.path();
        options.echo = false;
        QVERIFY(DiagLog::start(options));
        // The device token is known as the program knows it: read from the protected store.
        auto data = std::make_shared<MemorySecureStore::Data>();
        data->values.insert(QStringLiteral("deviceToken"), QStringLiteral("dvc_7f3a9c1e5b2d4f6a8c0e1b3d5f7a9c2e"));
        MaskedSecureStore store(std::make_unique<MemorySecureStore>(data));
        QCOMPARE(waitForTask(store.read(QStringLiteral("deviceToken"))), data->values.value(QStringLiteral("deviceToken")));

        const auto paths = loggingPaths();
        for (const auto &[name, log] : paths)
            log(line);
        QVERIFY(DiagLog::waitWritten(5000));
        const QString text = QString::fromUtf8(readAll(QDir(dir.path()).filePath(QStringLiteral("kds.log"))));
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(secret + QStringLiteral(" in:\n") + text));
        for (const QString &part : kept)
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
    }

    void theStoreMasksWhatIsWritten()
    {
        QTemporaryDir dir;
        DiagLog::Options options;
        options.folder = dir.path();
        options.echo = false;
        QVERIFY(DiagLog::start(options));
        auto data = std::make_shared<MemorySecureStore::Data>();
        MaskedSecureStore store(std::make_unique<MemorySecureStore>(data));
        waitForTask(store.write(QStringLiteral("deviceToken"), QStringLiteral("fresh-token-bound-now")));
        qDebug().noquote() << "KDS: bound with fresh-token-bound-now";
        QVERIFY(DiagLog::waitWritten(5000));
        const QByteArray text = readAll(QDir(dir.path()).filePath(QStringLiteral("kds.log")));
        QVERIFY(!text.contains("fresh-token-bound-now"));
        QVERIFY(text.contains("KDS: bound with ***"));
    }

    // Time to the millisecond with the offset, the level, the category, one entry per line.
    void linesHaveTimeAndLevel()
    {
        QTemporaryDir dir;
        DiagLog::Options options;
        options.folder = dir.path();
        options.echo = false;
        QVERIFY(DiagLog::start(options));
        qDebug("KDS: a debug line");
        qWarning("KDS: a warning");
        qCCritical(kdsTestCategory, "broken\nacross lines");
        DiagLog::stop();
        const QStringList lines = QString::fromUtf8(readAll(QDir(dir.path()).filePath(QStringLiteral("kds.log"))))
                                      .split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d )"));
        QVERIFY2(stamp.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(lines[0].endsWith(QStringLiteral(" DEBUG KDS: a debug line")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" WARNING KDS: a warning")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" ERROR [kds.test] broken")));
        QCOMPARE(lines[3], QStringLiteral("    across lines"));
    }

    // At its size the file turns over; the number of files kept is fixed, the newest lines are in
    // kds.log and the oldest are gone.
    void turnsOverBySize()
    {
        QTemporaryDir dir;
        DiagLog::Options options;
        options.folder = dir.path();
        options.echo = false;
        options.fileBytes = 2000;
        options.files = 3;
        QVERIFY(DiagLog::start(options));
        for (int i = 0; i < 200; ++i)
            DiagLog::info(QStringLiteral("KDS: line %1").arg(i, 3, 10, QLatin1Char('0')));
        DiagLog::stop();
        const QStringList files = DiagLog::files(dir.path());
        QCOMPARE(files.size(), 3);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
        for (const QString &file : files)
            QVERIFY(QFileInfo(file).size() <= options.fileBytes);
        QVERIFY(readAll(files[0]).trimmed().endsWith("KDS: line 199"));
        QVERIFY(!readAll(files[2]).contains("KDS: line 000"));
        // Restarted, it goes on after the last line.
        QVERIFY(DiagLog::start(options));
        DiagLog::info(QStringLiteral("KDS: again"));
        DiagLog::stop();
        const QStringList after = DiagLog::files(dir.path());
        QCOMPARE(after.size(), 3);
        QVERIFY(readAll(after[0]).trimmed().endsWith("KDS: again"));
        QVERIFY((readAll(after[0]) + readAll(after[1])).contains("KDS: line 199\n"));
    }

    // The folder on this system.
    void folder()
    {
#ifdef Q_OS_WIN
        QVERIFY(DiagLog::defaultFolder().endsWith(QStringLiteral("/Vemba/logs")));
#else
        qputenv("XDG_STATE_HOME", "/tmp/state-of-test");
        QCOMPARE(DiagLog::defaultFolder(), QStringLiteral("/tmp/state-of-test/Vemba/logs"));
        qputenv("XDG_STATE_HOME", "relative/ignored");
        QCOMPARE(DiagLog::defaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/Vemba/logs"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(DiagLog::defaultFolder(), QDir::homePath() + QStringLiteral("/.local/state/Vemba/logs"));
#endif
    }

    // Ordinary lines are left as they are: dates, times, durations, addresses, status codes.
    void ordinaryLinesStay_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("times") << QStringLiteral("KDS: first frame station at 1234 ms, tasks 12 (2027-01-03 08:10:00.123)");
        QTest::newRow("status code") << QStringLiteral("KDS: the update check failed: status code: 503");
        QTest::newRow("address") << QStringLiteral("KDS: screens drawn by http://127.0.0.1:3000/api/v1 at 10.0.2.2");
        QTest::newRow("iso time") << QStringLiteral("occurredAt 2027-01-03T08:10:00.123Z");
        QTest::newRow("null token") << QStringLiteral(R"({"token":null})");
        QTest::newRow("error code") << QStringLiteral(R"(refused: {"error":{"code":"VALIDATION_ERROR","message":"bad"}})");
    }

    void ordinaryLinesStay()
    {
        QFETCH(QString, line);
        QCOMPARE(LogRedactor::redact(line), line);
    }
};

QTEST_GUILESS_MAIN(TestDiagLog)
#include "tst_diag_log.moc"
