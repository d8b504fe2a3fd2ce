// The kept installer started for real on Windows (under Wine here): a stand-in installer records its
// working folder and arguments; the test checks the five switches, the log path and that file names
// that would leave the folder are refused.

#include "kit/update/app_version.h"
#include "kit/update/update_installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// The cases work as one chain: standin() reads the program's bytes, release() describes them,
// keep() writes them under the base folder and run() starts them out of the temporary folder. Each
// case that starts something makes both folders anew, so leftovers of one row can't satisfy
// another.
class TestUpdateRun : public QObject
{
    Q_OBJECT

private:
    // Ends the whole run when the file can't be opened, since nothing here can be checked without
    // a real program to start.
    QByteArray standin()
    {
        QFile file(QStringLiteral(STANDIN_PATH));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("no stand-in installer at %s", STANDIN_PATH);
        return file.readAll();
    }

    AppVersion release(const QString &url, const QByteArray &bytes)
    {
        // Size and hash come from the same bytes that are later kept, so the two agree. The result
        // of fromJson() is dereferenced unchecked, so these fields must stay ones it accepts.
        return *AppVersion::fromJson(QJsonObject{
            {QStringLiteral("version"), QStringLiteral("0.1.1")},
            {QStringLiteral("build"), 18},
            {QStringLiteral("url"), url},
            {QStringLiteral("size"), bytes.size()},
            {QStringLiteral("sha256"),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())},
        });
    }

private slots:
    void run_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("logName");
        // The log takes the file name with its extension replaced: kds-setup-0.1.1.exe gives
        // kds-setup-0.1.1.log, and the dots inside the version stay.
        QTest::newRow("named") << "https://dl.example.test/kds/kds-setup-0.1.1.exe" << "kds-setup-0.1.1.exe"
                               << "kds-setup-0.1.1.log";
        // A URL with no path has no file name to take, so setup.exe is used.
        QTest::newRow("no path") << "https://dl.example.test" << "setup.exe" << "setup.log";
        QTest::newRow("upper case") << "https://dl.example.test/SETUP.EXE" << "SETUP.EXE" << "SETUP.log";
    }

    void run()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        QFETCH(QString, logName);
        QTemporaryDir base;
        QTemporaryDir temporary;
        const QString record = base.filePath(QStringLiteral("record.txt"));
        // Set before run(), because the started process gets its environment from this one.
        qputenv("KDS_STANDIN_RECORD", QDir::toNativeSeparators(record).toUtf8());

        const QByteArray bytes = standin();
        const AppVersion kept = release(url, bytes);
        const WindowsUpdateInstaller files(QDir::toNativeSeparators(base.path()), QDir::toNativeSeparators(temporary.path()));
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, bytes);
        files.run(written.path, kept.fileName(), kept.sha256());

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record) && QFileInfo(record).size() > 0, 20000);
        // A size above zero may be seen while the record is still being written, so the rest gets
        // a moment to arrive.
        QTest::qWait(200);
        QFile file(record);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).remove(QChar(0xfeff)).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
        // The working folder, the program's own path and five switches.
        QCOMPARE(lines.size(), 7);
        const QString folder = QDir::fromNativeSeparators(lines.takeFirst());
        const QString program = QDir::fromNativeSeparators(lines.takeFirst());
        QCOMPARE(QFileInfo(program).fileName(), fileName);
        QCOMPARE(QFileInfo(program).path().compare(folder, Qt::CaseInsensitive), 0);
        QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("vemba-update")));
        QCOMPARE(QFileInfo(folder).path().compare(temporary.path(), Qt::CaseInsensitive), 0);
        const QString logs = QDir::toNativeSeparators(base.path() + QStringLiteral("/Vemba/logs/")) + logName;
        QCOMPARE(lines, (QStringList{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                     QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS"),
                                     QStringLiteral("/LOG=") + logs}));
        QVERIFY(logs.contains(QLatin1Char('\\')));
        QVERIFY(QDir(base.path() + QStringLiteral("/Vemba/logs")).exists());
    }

    void namesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("backslash parents") << "..\\..\\evil.exe";
        QTest::newRow("slash parent") << "../x.exe";
        QTest::newRow("drive") << "C:\\x.exe";
        QTest::newRow("device") << "CON.exe";
        QTest::newRow("device, lower case") << "nul";
        QTest::newRow("separator") << "a/b.exe";
        QTest::newRow("trailing dot") << "x.exe.";
    }

    void namesStayInTheFolder()
    {
        QFETCH(QString, name);
        QTemporaryDir base;
        QTemporaryDir temporary;
        const QString record = base.filePath(QStringLiteral("record.txt"));
        qputenv("KDS_STANDIN_RECORD", QDir::toNativeSeparators(record).toUtf8());
        const QByteArray bytes = standin();
        const AppVersion kept = release(QStringLiteral("https://dl.example.test/kds.exe"), bytes);
        const WindowsUpdateInstaller files(base.path(), temporary.path());
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, bytes);
        // The kept file and its hash are good, so the name alone is the reason for refusal.
        QVERIFY_THROWS_EXCEPTION(UpdateInstallError, files.run(written.path, name, kept.sha256()));
        // Gives a process started by mistake time to write its record; checked at once, its
        // absence would prove nothing.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(record));
        QVERIFY(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("C:/x.exe")));
    }

    void localAppDataUnset()
    {
        qunsetenv("LOCALAPPDATA");
        QCOMPARE(WindowsUpdateInstaller::defaultBase(), QDir::tempPath());
        QCOMPARE(WindowsUpdateInstaller().folder(QStringLiteral("kds")), QDir::tempPath() + QStringLiteral("/Vemba/updates/kds"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "update_run_test.moc"
