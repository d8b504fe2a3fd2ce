// The about sheet's support bundle, as the sheet reads it: hidden until the program can make one;
// the button's text and the note (being made, saved with its place, failed) in both languages;
// one bundle at a time.
#include "app/i18n/strings.h"
#include "app/ui/core/support_bundle_model.h"

#include <QSignalSpy>
#include <QTest>

class TestSupportBundleModel : public QObject
{
    Q_OBJECT

private slots:
    void states_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("failed");
        QTest::newRow("ru") << QStringLiteral("ru") << QStringLiteral("Собрать отчёт для поддержки")
                            << QStringLiteral("Собираем отчёт…") << QStringLiteral("Отчёт сохранён: ")
                            << QStringLiteral("Не получилось сохранить отчёт. Попробуйте ещё раз");
        QTest::newRow("kk") << QStringLiteral("kk") << QStringLiteral("Қолдау қызметіне есеп жинау")
                            << QStringLiteral("Есеп жиналып жатыр…") << QStringLiteral("Есеп сақталды: ")
                            << QStringLiteral("Есепті сақтау мүмкін болмады. Қайталап көріңіз");
    }

    void states()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(QString, busy);
        QFETCH(QString, saved);
        QFETCH(QString, failed);
        SupportBundleModel model([language]() -> const Strings & { return stringsFor(language); });
        QVERIFY(!model.available());
        model.make(); // nothing to make it with: nothing happens
        QVERIFY(!model.busy());

        std::function<void(bool, const QString &)> finish;
        int made = 0;
        model.setMaker([&](std::function<void(bool, const QString &)> done) {
            ++made;
            finish = std::move(done);
        });
        QVERIFY(model.available());
        QCOMPARE(model.label(), label);
        QCOMPARE(model.note(), QString());

        QSignalSpy changed(&model, &SupportBundleModel::changed);
        model.make();
        QVERIFY(model.busy());
        QCOMPARE(model.note(), busy);
        model.make(); // one at a time
        QCOMPARE(made, 1);
        finish(true, QStringLiteral("/home/cook/Documents/vemba-kds-support-20270103-081000.zip"));
        QVERIFY(!model.busy());
        QVERIFY(!model.failed());
        QCOMPARE(model.note(), saved + QStringLiteral("/home/cook/Documents/vemba-kds-support-20270103-081000.zip"));
        QVERIFY(changed.size() >= 2);

        model.make();
        QCOMPARE(made, 2);
        finish(false, QStringLiteral("disk full"));
        QVERIFY(model.failed());
        QCOMPARE(model.note(), failed);
    }

    // The answer of a bundle made after the sheet's model is gone is dropped.
    void lateAnswer()
    {
        std::function<void(bool, const QString &)> finish;
        {
            SupportBundleModel model([]() -> const Strings & { return stringsFor(QStringLiteral("ru")); });
            model.setMaker([&](std::function<void(bool, const QString &)> done) { finish = std::move(done); });
            model.make();
        }
        finish(true, QStringLiteral("/tmp/x.zip"));
    }
};

QTEST_GUILESS_MAIN(TestSupportBundleModel)
#include "tst_support_bundle_model.moc"
