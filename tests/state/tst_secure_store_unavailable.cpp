// The protected store when no Secret Service can be reached: every operation fails with its error.
#include "app/state/secure_store.h"

#include "task_wait.h"
#include <QtTest>

class TestSecureStoreUnavailable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before the first use of the session bus, so no connection is cached yet.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void operationsFail()
    {
        KeychainSecureStore store(QStringLiteral("vemba-kds-test"));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitForTask(store.read(QStringLiteral("deviceToken"))));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                                 waitForTask(store.write(QStringLiteral("deviceToken"), QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(SecureStoreError,
                                 waitForTask(store.write(QStringLiteral("deviceToken"), std::nullopt)));
    }
};

QTEST_GUILESS_MAIN(TestSecureStoreUnavailable)
#include "tst_secure_store_unavailable.moc"
