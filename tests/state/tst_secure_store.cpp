// The protected store against the real Secret Service of a private D-Bus session.
#include "app/state/secure_store.h"

#include "task_wait.h"
#include <QtTest>

namespace {

template<typename T>
T wait(QCoro::Task<T> task)
{
    return waitForTask(std::move(task));
}

} // namespace

class TestSecureStore : public QObject
{
    Q_OBJECT

private slots:
    void roundTripAndDelete();
    void largeValue();
    void replacementKeepsOneValue();
};

void TestSecureStore::roundTripAndDelete()
{
    KeychainSecureStore store(QStringLiteral("vemba-kds-test"));
    // A key with no entry reads as nullopt instead of throwing. The check also needs a session
    // where nothing has yet stored deviceToken under this service name.
    QCOMPARE(wait(store.read(QStringLiteral("deviceToken"))), std::nullopt);
    // The Ω lies outside Latin-1, so a store that narrowed the text on its way in or out would
    // fail the comparison below.
    wait(store.write(QStringLiteral("deviceToken"), QStringLiteral("tok-Ω-1")));
    QCOMPARE(wait(store.read(QStringLiteral("deviceToken"))), QStringLiteral("tok-Ω-1"));
    wait(store.write(QStringLiteral("deviceToken"), std::nullopt));
    QCOMPARE(wait(store.read(QStringLiteral("deviceToken"))), std::nullopt);
    // Deleting what is not there is not a failure.
    wait(store.write(QStringLiteral("deviceToken"), std::nullopt));
}

void TestSecureStore::largeValue()
{
    // About the size of ten thousand queued actions.
    QString big;
    // The first arg() fills both %1 places, the second fills %2 with i padded to twelve digits: i
    // = 42 gives t-42, oi-42 and 000000000042.
    for (int i = 0; i < 10000; ++i)
        big += QStringLiteral("{\"taskId\":\"t-%1\",\"step\":\"items/oi-%1/start\",\"body\":{\"partNo\":0,"
                              "\"clientEventId\":\"0190aa00-0000-7000-8000-%2\"}},")
                   .arg(i)
                   .arg(i, 12, 10, QLatin1Char('0'));
    KeychainSecureStore store(QStringLiteral("vemba-kds-test"));
    wait(store.write(QStringLiteral("pendingTaps"), big));
    QCOMPARE(wait(store.read(QStringLiteral("pendingTaps"))), big);
}

void TestSecureStore::replacementKeepsOneValue()
{
    KeychainSecureStore store(QStringLiteral("vemba-kds-test"));
    // Length and letter both change on each pass, from 1000 times "a" at i = 0 to 5000 times "e"
    // at i = 4, so an older or mixed value cannot pass for the last one.
    for (int i = 0; i < 5; ++i)
        wait(store.write(QStringLiteral("pendingTaps"), QString(1000 * (i + 1), QChar(u'a' + i))));
    QCOMPARE(wait(store.read(QStringLiteral("pendingTaps"))), QString(5000, QChar(u'e')));
}

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
