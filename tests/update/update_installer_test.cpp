// The kept installer on disk: its files and update.json, the tried mark, forgetting, what reads as
// nothing kept, the run with its switches and log path, and file names that must not leave the
// update folder.

#include "kit/update/app_version.h"
#include "kit/update/update_installer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Lower-case hex, 64 digits for every input. It supplies both the sha256 member of the releases
// built here and the digest that run() is given.
QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// 5022 bytes: a 22-byte prefix and 5000 times 'x'. The tests compare whole file contents with it,
// so a cut or altered copy shows up.
const QByteArray kInstaller = QByteArray("MZ installer stand-in ") + QByteArray(5000, 'x');

// Builds the release through fromJson, so it passes the same checks as a parsed description. Size
// and sha256 are computed from the bytes and therefore match them. Version, build and date are
// fixed: two releases made here differ only in url, size and sha256.
AppVersion release(const QString &url, const QByteArray &bytes = kInstaller)
{
    const std::optional<AppVersion> parsed = AppVersion::fromJson(QJsonObject{
        {QStringLiteral("version"), QStringLiteral("0.1.1")},
        {QStringLiteral("build"), 18},
        {QStringLiteral("url"), url},
        {QStringLiteral("size"), bytes.size()},
        {QStringLiteral("sha256"), sha256Of(bytes)},
        {QStringLiteral("date"), QStringLiteral("2026-12-01T09:00:00Z")},
    });
    // QVERIFY cannot be used in a function that returns a value, as it returns without one on
    // failure; qFatal ends the whole test program instead.
    if (!parsed)
        qFatal("the test release does not pass the rules");
    return *parsed;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads as empty, the same as an empty file.
    // Comparisons with non-empty bytes therefore also prove that the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Creates the missing parent folders first, because opening a file for writing does not.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // WriteOnly cuts an existing file to nothing first, so the new bytes replace the old ones
    // entirely. The file is closed when the function returns.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every file under the folder, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and system files are included so that no leftover escapes the listing. Folders are
    // not listed: a tree of empty folders gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, while the tests compare with fixed lists.
    files.sort();
    return files;
}

// One recorded call of the start function that installer() hands over; no process is started.
struct Start {
    QString program;
    QStringList arguments;
    QString folder;
};

} // namespace

// Qt Test runs each private slot as a test, calls init() before it, and takes rows from the slot
// of the same name ending in _data. The tests share only the two folders and the start record
// below.
class TestUpdateInstaller : public QObject
{
    Q_OBJECT

private:
    // Kept updates and logs go under base, the copies made for a run under temporary. Keeping them
    // apart lets a test check that a failed run left no files behind in temporary.
    std::unique_ptr<QTemporaryDir> base;
    std::unique_ptr<QTemporaryDir> temporary;
    QList<Start> starts;
    // What the recording start function reports back; false plays a program that could not be
    // started.
    bool startWorks = true;

    // Builds an installer on the current folders, so it has to be called after init(), once per
    // test. The lambda reads startWorks when it is called, not when it is made, so a test can
    // change the flag on an installer it already has.
    WindowsUpdateInstaller installer()
    {
        return WindowsUpdateInstaller(base->path(), temporary->path(),
                                      [this](const QString &program, const QStringList &arguments, const QString &folder) {
                                          starts.append({program, arguments, folder});
                                          return startWorks;
                                      });
    }

    // The expected path is spelled out here rather than taken from folder(), so the tests check
    // the layout independently.
    QString kdsFolder() const { return base->path() + QStringLiteral("/Vemba/updates/kds"); }

private slots:
    // Runs before every test and every data row. Replacing the pointers deletes the previous
    // folders with their contents, so no row sees the files of another.
    void init()
    {
        base = std::make_unique<QTemporaryDir>();
        temporary = std::make_unique<QTemporaryDir>();
        starts.clear();
        startWorks = true;
    }

    void keepReadMarkForget()
    {
        const WindowsUpdateInstaller files = installer();
        const AppVersion kept = release(QStringLiteral("https://dl.example.test/kds/kds-setup-0.1.1.exe"));
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, kInstaller);
        QCOMPARE(written.path, kdsFolder() + QStringLiteral("/kds-setup-0.1.1.exe"));

        QCOMPARE(filesUnder(kdsFolder()), (QStringList{QStringLiteral("kds-setup-0.1.1.exe"), QStringLiteral("update.json")}));
        QCOMPARE(readAll(written.path), kInstaller);
        // Compares update.json byte for byte: the release's own JSON with its closing brace cut
        // off, then one more member. A release of {"build":18} would be stored as
        // {"build":18,"tried":false}.
        QByteArray description = kept.toJson();
        description.chop(1);
        QCOMPARE(readAll(kdsFolder() + QStringLiteral("/update.json")), description + ",\"tried\":false}");

        std::optional<KeptUpdate> read = files.kept(QStringLiteral("kds"));
        QVERIFY(read);
        QCOMPARE(read->version, kept);
        QCOMPARE(read->path, written.path);
        QCOMPARE(read->bytes, kInstaller.size());
        QVERIFY(!read->tried);
        QCOMPARE(WindowsUpdateInstaller::digestOf(read->path), std::optional<QString>(kept.sha256()));

        // Marked tried: the same release and bytes, the members in their order.
        files.tried(QStringLiteral("kds"));
        read = files.kept(QStringLiteral("kds"));
        QVERIFY(read);
        QCOMPARE(read->version, kept);
        QCOMPARE(readAll(read->path), kInstaller);
        QVERIFY(read->tried);
        QCOMPARE(readAll(kdsFolder() + QStringLiteral("/update.json")), description + ",\"tried\":true}");

        files.forget(QStringLiteral("kds"));
        // The folder itself has to go, not just the two files in it.
        QVERIFY(!QDir(kdsFolder()).exists());
        QVERIFY(!files.kept(QStringLiteral("kds")));
        // Forgetting what is not there is no failure, nor is marking it.
        files.forget(QStringLiteral("kds"));
        files.tried(QStringLiteral("kds"));
        QVERIFY(!QDir(kdsFolder()).exists());
    }

    // A new download replaces the kept update only once it is complete; one that is given up
    // leaves the kept one as it was and no ".part" behind.
    void writerReplacesOnlyOnCommit()
    {
        const WindowsUpdateInstaller files = installer();
        const AppVersion first = release(QStringLiteral("https://dl.example.test/kds-0.1.1.exe"));
        files.keep(QStringLiteral("kds"), first, kInstaller);

        const QByteArray newer = QByteArray("second installer");
        const AppVersion second = release(QStringLiteral("https://dl.example.test/kds-0.1.2.exe"), newer);
        {
            // This writer is never committed. Giving up happens when it is destroyed at the end of
            // the block, which is why the block exists.
            const std::unique_ptr<KeptUpdateWriter> writer = files.begin(QStringLiteral("kds"), second);
            QVERIFY(writer->write(newer.left(4)));
            QVERIFY(QFile::exists(kdsFolder() + QStringLiteral("/kds-0.1.2.exe.part")));
            // With the new download half written, the kept update still reads as the first
            // release.
            QCOMPARE(files.kept(QStringLiteral("kds"))->version, first);
        }
        QCOMPARE(filesUnder(kdsFolder()), (QStringList{QStringLiteral("kds-0.1.1.exe"), QStringLiteral("update.json")}));
        QCOMPARE(files.kept(QStringLiteral("kds"))->version, first);

        // The same release can be begun again after being given up. The 16 bytes arrive as 4 and
        // then 12, so the digest has to run across both pieces.
        const std::unique_ptr<KeptUpdateWriter> writer = files.begin(QStringLiteral("kds"), second);
        QVERIFY(writer->write(newer.left(4)));
        QVERIFY(writer->write(newer.mid(4)));
        // The digest can be read before commit(), so a caller can compare it with the release
        // while the old update is still in place.
        QCOMPARE(writer->digest(), second.sha256());
        writer->commit();
        // The two installers have different names, so the first one has to be removed by the
        // commit; it would not simply be overwritten.
        QCOMPARE(filesUnder(kdsFolder()), (QStringList{QStringLiteral("kds-0.1.2.exe"), QStringLiteral("update.json")}));
        QCOMPARE(files.kept(QStringLiteral("kds"))->version, second);
        QCOMPARE(readAll(kdsFolder() + QStringLiteral("/kds-0.1.2.exe")), newer);
    }

    void readsAsNothingKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no folder") << "no folder";
        QTest::newRow("installer without update.json") << "no description";
        QTest::newRow("only the .part file") << "only part";
        QTest::newRow("update.json without installer") << "no installer";
        QTest::newRow("update.json not JSON") << "not json";
        QTest::newRow("update.json not an object") << "array";
        QTest::newRow("sha256 of 63 digits") << "short sha";
        QTest::newRow("url without path names setup.exe") << "other name";
    }

    void readsAsNothingKept()
    {
        QFETCH(QString, damage);
        const WindowsUpdateInstaller files = installer();
        const AppVersion kept = release(QStringLiteral("https://dl.example.test/kds-0.1.1.exe"));
        // Every row but this one starts from a complete kept update and then damages it. Without a
        // folder, the text read below is simply empty.
        if (damage != QLatin1String("no folder"))
            files.keep(QStringLiteral("kds"), kept, kInstaller);
        const QString description = kdsFolder() + QStringLiteral("/update.json");
        const QString file = kdsFolder() + QStringLiteral("/kds-0.1.1.exe");
        QByteArray text = readAll(description);
        if (damage == QLatin1String("no description")) {
            QFile::remove(description);
        } else if (damage == QLatin1String("only part")) {
            QFile::remove(description);
            QFile::rename(file, file + QStringLiteral(".part"));
        } else if (damage == QLatin1String("no installer")) {
            QFile::remove(file);
        } else if (damage == QLatin1String("not json")) {
            // The first half of the text lacks its closing brace and so cannot parse.
            writeAll(description, text.left(text.size() / 2));
        } else if (damage == QLatin1String("array")) {
            // Still valid JSON, but with an array at the top where an object is expected.
            writeAll(description, "[" + text + "]");
        } else if (damage == QLatin1String("short sha")) {
            // Only the digest loses its last digit, 64 to 63; the file still parses as an object,
            // so the refusal has to come from the check of the release.
            writeAll(description, text.replace(kept.sha256().toLatin1(), kept.sha256().left(63).toLatin1()));
        } else if (damage == QLatin1String("other name")) {
            // The release now names setup.exe, which is not there.
            writeAll(description, text.replace("https://dl.example.test/kds-0.1.1.exe", "https://dl.example.test"));
        }
        QVERIFY(!files.kept(QStringLiteral("kds")));
        // Marking something that reads as nothing changes nothing.
        files.tried(QStringLiteral("kds"));
        QVERIFY(!files.kept(QStringLiteral("kds")));
    }

    void triedOnlyWhenExactlyTrue()
    {
        const WindowsUpdateInstaller files = installer();
        files.keep(QStringLiteral("kds"), release(QStringLiteral("https://dl.example.test/kds-0.1.1.exe")), kInstaller);
        const QString description = kdsFolder() + QStringLiteral("/update.json");
        // The string "true" instead of the boolean. The update still counts as kept, but as not
        // tried.
        writeAll(description, readAll(description).replace("\"tried\":false", "\"tried\":\"true\""));
        const std::optional<KeptUpdate> read = files.kept(QStringLiteral("kds"));
        QVERIFY(read);
        QVERIFY(!read->tried);
    }

    // The log takes the file name with only its last extension exchanged, so the dots of 0.1.1
    // stay. The extension is matched in any case, and a name without one just gets .log added.
    void run_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("logName");
        QTest::newRow("named installer") << "https://dl.example.test/kds/kds-setup-0.1.1.exe" << "kds-setup-0.1.1.exe"
                                         << "kds-setup-0.1.1.log";
        QTest::newRow("no path segments") << "https://dl.example.test" << "setup.exe" << "setup.log";
        QTest::newRow("upper-case extension") << "https://dl.example.test/SETUP.EXE" << "SETUP.EXE" << "SETUP.log";
        QTest::newRow("no extension") << "https://dl.example.test/kds-setup" << "kds-setup" << "kds-setup.log";
    }

    void run()
    {
        QFETCH(QString, url);
        QFETCH(QString, fileName);
        QFETCH(QString, logName);
        const WindowsUpdateInstaller files = installer();
        const AppVersion kept = release(url);
        QCOMPARE(kept.fileName(), fileName);
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, kInstaller);

        files.run(written.path, kept.fileName(), kept.sha256());
        QCOMPARE(starts.size(), 1);
        const Start start = starts.first();
        const QString logFolder = base->path() + QStringLiteral("/Vemba/logs");
        // The list comparison fixes the order of the switches as well as their text. The log path
        // is expected with the platform's own separators, backslashes on Windows.
        QCOMPARE(start.arguments,
                 (QStringList{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                              QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS"),
                              QStringLiteral("/LOG=") + QDir::toNativeSeparators(logFolder + u'/' + logName)}));
        // The test never creates this folder, so the installer class has to.
        QVERIFY(QDir(logFolder).exists());

        // The copy that is started: in a new "vemba-update" folder of the temporary folder, under
        // the file name, with the kept bytes; the kept installer stays.
        const QFileInfo program(QDir::fromNativeSeparators(start.program));
        QCOMPARE(program.fileName(), fileName);
        QCOMPARE(QDir::fromNativeSeparators(start.folder), program.path());
        // The copy's folder lies directly in the temporary folder, one level down.
        QCOMPARE(QFileInfo(program.path()).path(), temporary->path());
        QVERIFY(QFileInfo(program.path()).fileName().startsWith(QStringLiteral("vemba-update")));
        QCOMPARE(readAll(program.filePath()), kInstaller);
        // Outside Windows this needs the execute permission on the copy, which the kept file need
        // not have.
        QVERIFY(program.isExecutable());
        QCOMPARE(readAll(written.path), kInstaller);

        // Each run has a folder of its own.
        files.run(written.path, kept.fileName(), kept.sha256());
        QCOMPARE(starts.size(), 2);
        QVERIFY(starts[1].folder != starts[0].folder);
    }

    // What is started is what was verified: a kept file that changed is not run.
    void runRefusesAnotherInstaller()
    {
        const WindowsUpdateInstaller files = installer();
        const AppVersion kept = release(QStringLiteral("https://dl.example.test/kds-0.1.1.exe"));
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, kInstaller);
        // Changes the kept file after keep() has finished, while the digest passed to run() is
        // still that of the release.
        writeAll(written.path, QByteArray("tampered") + kInstaller);
        QVERIFY_THROWS_EXCEPTION(DamagedUpdateError, files.run(written.path, kept.fileName(), kept.sha256()));
        QVERIFY(starts.isEmpty());
        QVERIFY(filesUnder(temporary->path()).isEmpty());
    }

    void runFailures()
    {
        const WindowsUpdateInstaller files = installer();
        const AppVersion kept = release(QStringLiteral("https://dl.example.test/kds-0.1.1.exe"));
        // Nothing has been kept yet, so the path names no file.
        QVERIFY_THROWS_EXCEPTION(UpdateInstallError, files.run(kdsFolder() + QStringLiteral("/kds-0.1.1.exe"),
                                                               kept.fileName(), kept.sha256()));
        const KeptUpdate written = files.keep(QStringLiteral("kds"), kept, kInstaller);
        startWorks = false;
        QVERIFY_THROWS_EXCEPTION(UpdateInstallError, files.run(written.path, kept.fileName(), kept.sha256()));
        // Only the second run reached the start function; the one without a file failed before it.
        QCOMPARE(starts.size(), 1);
        // A start that failed leaves no copy behind.
        QVERIFY(filesUnder(temporary->path()).isEmpty());
    }

    // Names that would reach outside the folder, or a device, are never written or run; from an
    // address only the last segment counts, and a name that is not a plain file name is setup.exe.
    void namesStayInTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fromUrl");
        QTest::newRow("backslash parents") << "..\\..\\evil.exe" << "https://dl.example.test/x/..%5C..%5Cevil.exe"
                                           << "setup.exe";
        QTest::newRow("slash parent") << "../x.exe" << "https://dl.example.test/a/..%2Fx.exe" << "setup.exe";
        QTest::newRow("drive") << "C:\\x.exe" << "https://dl.example.test/C:%5Cx.exe" << "setup.exe";
        // Without a slash after the colon, Windows takes this as relative to the current folder of
        // drive C.
        QTest::newRow("drive relative") << "C:x.exe" << "https://dl.example.test/C:x.exe" << "setup.exe";
        // Windows reserves device names even when an extension follows.
        QTest::newRow("device") << "CON.exe" << "https://dl.example.test/x/CON.exe" << "setup.exe";
        QTest::newRow("device, lower case") << "nul" << "https://dl.example.test/nul" << "setup.exe";
        QTest::newRow("port device") << "COM1.exe" << "https://dl.example.test/COM1.exe" << "setup.exe";
        // The one row whose address gives a usable name: the raw name holds a separator, but the
        // last segment alone is b.exe.
        QTest::newRow("separator") << "a/b.exe" << "https://dl.example.test/a/b.exe" << "b.exe";
        // Windows drops trailing dots and spaces, so this name and the next would both end up as
        // x.exe.
        QTest::newRow("trailing dot") << "x.exe." << "https://dl.example.test/x.exe." << "setup.exe";
        QTest::newRow("trailing space") << "x.exe " << "https://dl.example.test/x.exe%20" << "setup.exe";
        QTest::newRow("parent") << ".." << "https://dl.example.test/a/.." << "setup.exe";
        QTest::newRow("empty") << "" << "https://dl.example.test/a/" << "setup.exe";
    }

    void namesStayInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, fromUrl);
        QVERIFY(!isSafeUpdateFileName(name));

        const WindowsUpdateInstaller files = installer();
        const std::optional<AppVersion> parsed = AppVersion::fromJson(QJsonObject{
            {QStringLiteral("version"), QStringLiteral("0.1.1")},
            {QStringLiteral("build"), 18},
            {QStringLiteral("url"), url},
            {QStringLiteral("size"), kInstaller.size()},
            {QStringLiteral("sha256"), sha256Of(kInstaller)},
        });
        // fromJson may turn such an address down altogether. Then there is no release to keep, and
        // only the checks on the raw name remain.
        if (parsed) {
            QCOMPARE(parsed->fileName(), fromUrl);
            const KeptUpdate written = files.keep(QStringLiteral("kds"), *parsed, kInstaller);
            QCOMPARE(written.path, kdsFolder() + u'/' + fromUrl);
            // Lists from the base folder rather than the kds folder, so a file written elsewhere
            // below the base would show up too.
            QCOMPARE(filesUnder(base->path()),
                     (QStringList{QStringLiteral("Vemba/updates/kds/") + fromUrl, QStringLiteral("Vemba/updates/kds/update.json")}));
        }

        // A raw name is refused by the run itself.
        const KeptUpdate written = files.keep(QStringLiteral("kds"), release(QStringLiteral("https://dl.example.test/kds.exe")),
                                              kInstaller);
        // Path and digest both belong to a properly kept installer, leaving the name as the only
        // reason to refuse.
        QVERIFY_THROWS_EXCEPTION(UpdateInstallError, files.run(written.path, name, sha256Of(kInstaller)));
        QVERIFY(starts.isEmpty());
        QVERIFY(filesUnder(temporary->path()).isEmpty());
        // The listing above sees only what is inside the temporary folder. These two look beside
        // it: from a run folder one level down, ..\..\evil.exe would land there.
        QVERIFY(!QFile::exists(QDir(temporary->path()).absoluteFilePath(QStringLiteral("../x.exe"))));
        QVERIFY(!QFile::exists(QDir(temporary->path()).absoluteFilePath(QStringLiteral("../evil.exe"))));
    }

    void baseFolder()
    {
        const QByteArray saved = qgetenv("LOCALAPPDATA");
        qputenv("LOCALAPPDATA", base->path().toUtf8());
        QCOMPARE(WindowsUpdateInstaller::defaultBase(), base->path());
        // An installer built without arguments takes its base from defaultBase(), here the folder
        // just put in the environment.
        QCOMPARE(WindowsUpdateInstaller().folder(QStringLiteral("kds")), base->path() + QStringLiteral("/Vemba/updates/kds"));

        qunsetenv("LOCALAPPDATA");
#ifdef Q_OS_WIN
        const QString fallback = QDir::tempPath();
#else
        // Elsewhere the user's own data folder: not the machine-wide temporary one every user and
        // every copy of the program would share.
        const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QVERIFY(!fallback.isEmpty());
        QVERIFY(fallback != QDir::tempPath());
#endif
        QCOMPARE(WindowsUpdateInstaller::defaultBase(), fallback);
        const WindowsUpdateInstaller files;
        QCOMPARE(files.folder(QStringLiteral("kds")), fallback + QStringLiteral("/Vemba/updates/kds"));
        QCOMPARE(files.logFolder(), fallback + QStringLiteral("/Vemba/logs"));
        // The environment belongs to the whole process, so the earlier value is put back. A
        // variable that was unset reads as empty and stays unset.
        if (!saved.isEmpty())
            qputenv("LOCALAPPDATA", saved);
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "update_installer_test.moc"
