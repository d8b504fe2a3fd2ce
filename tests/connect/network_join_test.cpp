/*
 * Runs NetworkJoin against a local https server that plays both the directory and the network
 * servers, with an in-memory store in place of real settings. The tests set canned replies, call a
 * NetworkJoin method, then check three things together: the link it holds, the writes that reached
 * the store and the requests that reached the server. Server, directory and store are renewed
 * before every test, so counts start from zero. Several tests delay a reply and change the link in
 * the meantime, to pin down what a late answer may still do.
 */
#include "kit/connect/kelmar_argument_error.h"
#include "kit/connect/network_join.h"

#include "task_wait.h"
#include "test_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString code = QStringLiteral("K7M4PX");
// Must equal the key NetworkJoin writes under, since tests plant stored links here directly and
// compare it with the recorded write.
const QString key = QStringLiteral("kelmar.networkLink");

// A settings store in memory that records every write.
struct MemoryStore
{
    QHash<QString, QString> values;
    // Writes in call order; nullopt as the second part means the key was removed, which keeps a
    // removal distinct from no write at all.
    QList<std::pair<QString, std::optional<QString>>> writes;
    bool failWrites = false;

    NetworkJoin::WriteSetting writer()
    {
        // Captures this, so the store must outlive the function and stay at the same address. The
        // failure flag is read at call time, so a test can set it after building the NetworkJoin.
        return [this](const QString &k, const std::optional<QString> &value) {
            // Checked before anything is recorded, so a failed write leaves both values and writes
            // untouched.
            if (failWrites)
                throw std::runtime_error("store unavailable");
            writes.append({k, value});
            if (value)
                values.insert(k, *value);
            else
                values.remove(k);
        };
    }
    NetworkJoin::ReadSetting reader() const
    {
        return [this](const QString &k) -> std::optional<QString> {
            // Looking up an iterator keeps an absent key (nullopt) apart from a key stored with an
            // empty value.
            const auto found = values.constFind(k);
            if (found == values.cend())
                return std::nullopt;
            return *found;
        };
    }
};

} // namespace

// The joined network: restoring, storing, following a move and refreshing the code.
class NetworkJoinTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestServer> m_server; // directory and network servers over https
    std::unique_ptr<NetworkDirectory> m_directory;
    MemoryStore m_store;

    // The old and the moved network share one host and differ by path, /net against /moved. Both
    // need m_server, so they work only between init() and cleanup().
    QString serverUrl() const { return m_server->url() + QStringLiteral("/net/api/v1"); }
    QString movedUrl() const { return m_server->url() + QStringLiteral("/moved/api/v1"); }
    QString lookupPath() const { return QStringLiteral("/api/v1/directory/networks/") + code; }

    // A link that carries a code, which is what followMove() and refreshCode() need to send a
    // request. The logo bytes let a test see whether they survive a move.
    NetworkLink codeLink() const
    {
        return NetworkLink(code, std::nullopt, QStringLiteral("Дастархан"), serverUrl(),
                           std::nullopt, QByteArray("logo"));
    }
    // A link with an id but no code, so there is nothing to look up in the directory.
    NetworkLink phoneLink() const
    {
        return NetworkLink(std::nullopt, QStringLiteral("net-1"), QStringLiteral("Дастархан"), serverUrl());
    }

    // The directory places the network at `url`; the server there confirms it.
    void directoryPlacesNetworkAt(const QString &url, int delayMs = 0)
    {
        const QJsonObject body{{QStringLiteral("code"), code},
                               {QStringLiteral("name"), QStringLiteral("Дастархан")},
                               {QStringLiteral("serverUrl"), url}};
        // The delay applies to the directory's reply alone; a test uses it to act while the lookup
        // is still open.
        m_server->on("GET", lookupPath(), TestReply::json(200, body).delayed(std::chrono::milliseconds(delayMs)));
        // Registered under /moved whatever url is, so it matters only when the directory names the
        // moved address.
        m_server->on("GET", QStringLiteral("/moved/api/v1/network-connect/") + code,
                     TestReply::json(200, QJsonObject{{QStringLiteral("code"), code}}));
    }

    void serverGivesCurrentCode(const QString &current, int delayMs = 0)
    {
        // The reply repeats the code that was asked about and gives the one now valid beside it;
        // the two are equal when nothing changed.
        const QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("currentCode"), current}};
        m_server->on("GET", QStringLiteral("/net/api/v1/network-connect/") + code,
                     TestReply::json(200, body).delayed(std::chrono::milliseconds(delayMs)));
    }

private Q_SLOTS:
    void initTestCase() { TestCertificate::trustShared(); }

    void init()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY(m_server->listenTls(TestCertificate::shared()));
        m_server->on("GET", QStringLiteral("/generate_204"), TestReply::empty(204));
        m_directory = std::make_unique<NetworkDirectory>(m_server->url() + QStringLiteral("/api/v1"),
                                                         m_server->url() + QStringLiteral("/generate_204"));
        // Well above the longest reply delay used here, 300 ms, so a delayed answer arrives
        // instead of timing out.
        m_directory->setTimeout(3s);
        // Assigned in place, which clears values, writes and the failure flag together.
        m_store = MemoryStore();
    }

    void cleanup()
    {
        // The directory goes first, while the server it talks to still exists.
        m_directory.reset();
        m_server.reset();
    }

    // --- restoring

    void restoreReadsTheStoredLink()
    {
        // Stored with a code other than the usual K7M4PX, so the comparison shows that the code
        // really came from the stored text.
        m_store.values.insert(key, codeLink().copyWith(QStringLiteral("ABCDEF")).toJsonText());
        const auto restored = NetworkJoin::restore(m_store.reader());
        QVERIFY(restored);
        QCOMPARE(*restored, codeLink().copyWith(QStringLiteral("ABCDEF")));
    }

    void restoreGivesNoneForWhatCannotBeUsed_data()
    {
        QTest::addColumn<QString>("stored"); // "-" for absent
        QTest::newRow("absent") << "-";
        QTest::newRow("not JSON") << "{";
        // Valid JSON with all three fields; it is the plain http address in a private range that
        // rules it out.
        QTest::newRow("LAN address") << "{\"code\":\"K7M4PX\",\"name\":\"N\",\"serverUrl\":\"http://192.168.1.5/api/v1\"}";
    }
    void restoreGivesNoneForWhatCannotBeUsed()
    {
        QFETCH(QString, stored);
        if (stored != QLatin1String("-"))
            m_store.values.insert(key, stored);
        QCOMPARE(NetworkJoin::restore(m_store.reader()), std::nullopt);
    }

    void restoreSurvivesAFailingStore()
    {
        // An exception from the reader must end as no link, not reach the caller.
        const NetworkJoin::ReadSetting failing = [](const QString &) -> std::optional<QString> {
            throw std::runtime_error("settings unreadable");
        };
        QCOMPARE(NetworkJoin::restore(failing), std::nullopt);
    }

    // --- joining, leaving, manual address

    void joinedHoldsAndStoresTheLink()
    {
        NetworkJoin join(*m_directory, m_store.writer(), std::nullopt);
        QSignalSpy changed(&join, &NetworkJoin::changed);
        join.joined(phoneLink());
        QCOMPARE(join.link(), std::optional<NetworkLink>(phoneLink()));
        QCOMPARE(join.networkName(), QStringLiteral("Дастархан"));
        QCOMPARE(m_store.writes.size(), 1);
        QCOMPARE(m_store.writes.first().first, key);
        QCOMPARE(m_store.writes.first().second, std::optional<QString>(phoneLink().toJsonText()));
        QCOMPARE(changed.size(), 1);
        // What was stored comes back the same at the next start.
        QCOMPARE(NetworkJoin::restore(m_store.reader()), std::optional<NetworkLink>(phoneLink()));
    }

    void joinedRefusesAnUnsoundLink()
    {
        // Starts with a link already held, so the test can show that a refusal leaves it in place
        // and writes nothing.
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        const NetworkLink lan(std::nullopt, QStringLiteral("n"), QStringLiteral("N"),
                              QStringLiteral("http://192.168.1.5/api/v1"));
        QVERIFY_THROWS_EXCEPTION(KelmarArgumentError, join.joined(lan));
        QCOMPARE(join.link(), std::optional<NetworkLink>(codeLink()));
        QVERIFY(m_store.writes.isEmpty());
    }

    void joinedPassesOnAStoreFailure()
    {
        NetworkJoin join(*m_directory, m_store.writer(), std::nullopt);
        QSignalSpy changed(&join, &NetworkJoin::changed);
        m_store.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, join.joined(phoneLink()));
        // The link is taken and announced even though the write threw: the caller gets the
        // exception, but the join holds for the running program.
        QCOMPARE(join.link(), std::optional<NetworkLink>(phoneLink()));
        QCOMPARE(changed.size(), 1);
    }

    void leftForgetsWithoutWriting()
    {
        NetworkJoin join(*m_directory, m_store.writer(), phoneLink());
        // With no code this sends nothing, yet it marks the question as asked, which gives left()
        // a flag to clear.
        QVERIFY(waitForTask(join.followMove()) == std::nullopt);
        QVERIFY(join.moveAsked());
        join.left();
        QCOMPARE(join.link(), std::nullopt);
        QVERIFY(!join.moveAsked());
        QVERIFY(m_store.writes.isEmpty());
    }

    void manualForgetsAndRemovesTheKey()
    {
        // Put into values directly, so it does not count as a write and the last entry in writes
        // is the one from manual().
        m_store.values.insert(key, phoneLink().toJsonText());
        NetworkJoin join(*m_directory, m_store.writer(), phoneLink());
        QVERIFY(waitForTask(join.followMove()) == std::nullopt);
        // Created after followMove(), which emits changed as well; an earlier spy would count two
        // signals instead of one.
        QSignalSpy changed(&join, &NetworkJoin::changed);
        join.manual();
        QCOMPARE(join.link(), std::nullopt);
        QVERIFY(!m_store.values.contains(key));
        QCOMPARE(m_store.writes.last().second, std::nullopt);
        QVERIFY(join.moveAsked()); // manual leaves the question as it was
        QCOMPARE(changed.size(), 1);
    }

    // --- following a move

    void followMoveAdoptsTheNewServer()
    {
        directoryPlacesNetworkAt(movedUrl());
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        // Two replies are involved: the directory names the new address, then the server there
        // confirms the code. The new link is then held and stored, and the asked flag is clear
        // again.
        const auto moved = waitForTask(join.followMove());
        QCOMPARE(moved, std::optional<QString>(movedUrl()));
        QVERIFY(join.link());
        QCOMPARE(join.link()->serverUrl(), movedUrl());
        QCOMPARE(join.link()->logo(), std::optional<QByteArray>("logo")); // same (no) logo address
        QVERIFY(!join.moveAsked());
        QCOMPARE(NetworkJoin::restore(m_store.reader()), join.link());
    }

    void followMoveAsksOnceUntilTheServerAnswers()
    {
        directoryPlacesNetworkAt(serverUrl()); // not moved
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        QCOMPARE(waitForTask(join.followMove()), std::nullopt);
        QVERIFY(join.moveAsked());
        QCOMPARE(waitForTask(join.followMove()), std::nullopt);
        // The hits trace the flag: the first call makes 1, the second is held back and leaves 1,
        // and after answered() clears the flag the third makes 2.
        QCOMPARE(m_server->hits(lookupPath()), 1);

        join.answered();
        QVERIFY(!join.moveAsked());
        QCOMPARE(waitForTask(join.followMove()), std::nullopt);
        QCOMPARE(m_server->hits(lookupPath()), 2);
        QVERIFY(m_store.writes.isEmpty());
    }

    void followMoveWhileOneIsRunningAsksOnce()
    {
        directoryPlacesNetworkAt(movedUrl(), 200);
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        // Relies on followMove() starting when called, not when waited for. The second call then
        // finds a lookup open and ends with nullopt, while the first still delivers the new
        // address.
        auto first = join.followMove();
        QCOMPARE(waitForTask(join.followMove()), std::nullopt);
        QCOMPARE(waitForTask(std::move(first)), std::optional<QString>(movedUrl()));
        QCOMPARE(m_server->hits(lookupPath()), 1);
    }

    void followMoveWithoutCodeOrLink()
    {
        NetworkJoin none(*m_directory, m_store.writer(), std::nullopt);
        QCOMPARE(waitForTask(none.followMove()), std::nullopt);
        // Without a link the question does not count as asked; with a link that lacks a code,
        // below, it does.
        QVERIFY(!none.moveAsked());

        NetworkJoin byPhone(*m_directory, m_store.writer(), phoneLink());
        QSignalSpy changed(&byPhone, &NetworkJoin::changed);
        QCOMPARE(waitForTask(byPhone.followMove()), std::nullopt);
        QVERIFY(byPhone.moveAsked());
        // The link is unchanged here, so the signal announces the change of moveAsked.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!waitForTask(byPhone.refreshCode()));
        QVERIFY(m_server->requests().isEmpty());
    }

    void followMoveFindsTheNetworkLeftMeanwhile_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("left") << "left";
        QTest::newRow("manual address") << "manual";
        QTest::newRow("joined another network") << "joined";
    }
    void followMoveFindsTheNetworkLeftMeanwhile()
    {
        // The directory answers late; by then the device no longer holds the link it asked about.
        QFETCH(QString, meanwhile);
        directoryPlacesNetworkAt(movedUrl(), 300);
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        auto asking = join.followMove();
        if (meanwhile == QLatin1String("left"))
            join.left();
        else if (meanwhile == QLatin1String("manual"))
            join.manual();
        else
            join.joined(phoneLink());
        // Taken after the switch, because manual() and joined() write once themselves while left()
        // does not; only writes caused by the late answer would show.
        const auto writesBefore = m_store.writes.size();
        QCOMPARE(waitForTask(std::move(asking)), std::nullopt);
        // Proves the lookup did go out, so the empty result comes from dropping the answer and not
        // from never asking.
        QCOMPARE(m_server->hits(lookupPath()), 1);
        QCOMPARE(m_store.writes.size(), writesBefore);
        if (meanwhile == QLatin1String("joined"))
            QCOMPARE(join.link(), std::optional<NetworkLink>(phoneLink()));
        else
            QCOMPARE(join.link(), std::nullopt);
    }

    // --- refreshing the code

    void refreshCodeStoresANewCode()
    {
        // Lower case with a hyphen on purpose: abc-def must be held and stored as ABCDEF.
        serverGivesCurrentCode(QStringLiteral("abc-def"));
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        QVERIFY(waitForTask(join.refreshCode()));
        QCOMPARE(join.link(), std::optional<NetworkLink>(codeLink().copyWith(QStringLiteral("ABCDEF"))));
        QCOMPARE(NetworkJoin::restore(m_store.reader()), join.link());
    }

    void refreshCodeKeepsTheSameCode()
    {
        serverGivesCurrentCode(code);
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        QVERIFY(!waitForTask(join.refreshCode()));
        QCOMPARE(join.link(), std::optional<NetworkLink>(codeLink()));
        // An unchanged code must not cause a write.
        QVERIFY(m_store.writes.isEmpty());

        NetworkJoin none(*m_directory, m_store.writer(), std::nullopt);
        QVERIFY(!waitForTask(none.refreshCode()));
    }

    void refreshCodeFindsTheNetworkLeftMeanwhile()
    {
        // Differs from the held code, so it would be stored if the link were still there. Writing
        // it after left() would bring the network back at the next restore.
        serverGivesCurrentCode(QStringLiteral("ABCDEF"), 300);
        NetworkJoin join(*m_directory, m_store.writer(), codeLink());
        auto asking = join.refreshCode();
        join.left();
        QVERIFY(!waitForTask(std::move(asking)));
        QCOMPARE(join.link(), std::nullopt);
        QVERIFY(m_store.writes.isEmpty());
    }
};

// Supplies main() with a QCoreApplication, enough for the event loop that networking needs,
// without a display. The moc include follows because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(NetworkJoinTest)
#include "network_join_test.moc"
