// Names and comments far longer than any kitchen writes, on the real screens offscreen: what is
// drawn is cut to a readable length and the screen goes on answering taps.
#include "assembly_seed.h"
#include "ui_fixture.h"

#include "app/ui/core/shown_text.h"

#include <QElapsedTimer>

namespace {

using devserver::NewDish;
using devserver::NewOrder;

// One word of 200,000 letters: nothing to break a line at.
const QString endless(200000, QChar(u'ж'));

// The longest text drawn inside the item.
qsizetype longestText(const QQuickItem *item)
{
    qsizetype longest = 0;
    for (const QString &text : UiFixture::textsIn(item))
        longest = std::max(longest, text.size());
    return longest;
}

bool showsCut(const QQuickItem *item)
{
    for (const QString &text : UiFixture::textsIn(item))
        if (text.contains(QStringLiteral("жжжж")) && text.endsWith(QChar(0x2026)))
            return true;
    return false;
}

} // namespace

class TestLongTexts : public QObject
{
    Q_OBJECT

private slots:
    void cut_data();
    void cut();
    void stationCard();
    void assemblyCard();
};

void TestLongTexts::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString cap(kdsShownTextCap, QChar(u'a'));
    QTest::newRow("short") << QStringLiteral("Плов") << QStringLiteral("Плов");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("just at the cap") << cap << cap;
    QTest::newRow("one over") << cap + u'b' << cap.left(kdsShownTextCap - 1) + QChar(0x2026);
    // A letter outside the basic plane (two UTF-16 units) across the cut is left out whole.
    const QString pair = QString(kdsShownTextCap - 2, QChar(u'a')) + QString::fromUtf8("\xF0\x9F\x8D\x9A") + u'c';
    QTest::newRow("surrogate pair at the cut") << pair << QString(kdsShownTextCap - 2, QChar(u'a')) + QChar(0x2026);
}

void TestLongTexts::cut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(shownText(text), shown);
    QVERIFY(shownText(text).size() <= kdsShownTextCap);
}

void TestLongTexts::stationCard()
{
    UiFixture f;
    const QString hot = f.server->demo().hotStationId;
    NewOrder order;
    NewDish endlessDish;
    endlessDish.productId = f.server->demo().productByName.value(QStringLiteral("Плов"));
    endlessDish.name = endless;
    endlessDish.modifiers = {endless};
    endlessDish.modifierKinds = {QStringLiteral("ADD")};
    endlessDish.comment = endless;
    endlessDish.stationId = hot;
    NewDish plain;
    plain.productId = f.server->demo().productByName.value(QStringLiteral("Манты"));
    plain.stationId = hot;
    order.dishes = {endlessDish, plain};
    order.comment = endless;
    order.createdAt = QDateTime::currentDateTime().addSecs(-120);
    order.plannedStartAt = order.createdAt;
    const auto made = f.server->addOrder(order);
    const QString taskId = made.taskOfStation.value(hot);
    f.pair(f.server->bindStation(hot));
    f.open();
    QVERIFY(f.waitFor(QStringLiteral("task-") + taskId, true, 60000));
    QQuickItem *card = f.item(QStringLiteral("task-") + taskId);
    QVERIFY(showsCut(card));
    // The cut text, with at most a short label before it ("Комментарий: ").
    QVERIFY2(longestText(card) <= kdsShownTextCap + 40, qPrintable(QString::number(longestText(card))));

    // The screen still answers: the plain dish changes at a tap.
    const QString plainKey = made.orderItemIds.at(1) + QStringLiteral(":0");
    QVERIFY(f.waitFor(QStringLiteral("chip-") + taskId + u'-' + plainKey));
    QVERIFY(f.tap(QStringLiteral("dish-") + taskId + u'-' + plainKey));
    QTRY_COMPARE(f.text(QStringLiteral("chip-") + taskId + u'-' + plainKey), QStringLiteral("Готовится"));

    // The dishes view, its rows and its totals, the same.
    QVERIFY(f.tap(QStringLiteral("mode-dishes")));
    QVERIFY(f.waitFor(QStringLiteral("dishesView")));
    QVERIFY(f.waitFor(QStringLiteral("total-0")));
    QQuickItem *dishes = f.item(QStringLiteral("dishesView"));
    QVERIFY(showsCut(dishes));
    QVERIFY2(longestText(dishes) <= kdsShownTextCap + 40, qPrintable(QString::number(longestText(dishes))));
}

void TestLongTexts::assemblyCard()
{
    UiFixture f;
    const auto made = seedAssemblyOrder(*f.server, {endless, QStringLiteral("Плов")}, 3, endless);
    f.pair(f.server->bindAssembly());
    f.open();
    QVERIFY(f.waitFor(QStringLiteral("order-") + made.orderId, true, 60000));
    QQuickItem *card = f.item(QStringLiteral("order-") + made.orderId);
    QVERIFY(showsCut(card));
    QVERIFY2(longestText(card) <= kdsShownTextCap + 40, qPrintable(QString::number(longestText(card))));
}

QTEST_MAIN(TestLongTexts)
#include "tst_long_texts.moc"
