// The test-server bar and the update bar take their own room above the page on every screen and
// role, whenever they appear: shown while a screen is already up, they move the page down, and no
// control of the screen's top bar or header lies under them.
#include "ui_fixture.h"



using namespace Qt::StringLiterals;

namespace {

enum class Role { Station, Assembly, Board, Bind };

// The controls of a role's top bar or header that must stay clear of the bars.
QStringList headerControls(Role role)
{
    switch (role) {
    case Role::Station:
        return {u"mode-orders"_s, u"undoLast"_s, u"connection"_s, u"clock"_s, u"deviceMenu"_s};
    case Role::Assembly:
        return {u"assemblyCounts"_s, u"clock"_s, u"deviceMenu"_s};
    case Role::Board:
        return {u"branchName"_s, u"numberOnReceipt"_s, u"clock"_s, u"deviceMenu"_s};
    case Role::Bind:
        return {u"languageSwitch"_s, u"brandMark"_s};
    }
    return {};
}

// Every shown item under `item` with a size of its own.
void shownItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->width() > 0 && item->height() > 0)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        shownItems(child, out);
}

QString describe(const QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                                       : item->objectName();
    const QPointF at = item->mapToScene({0, 0});
    return u"%1 at %2,%3"_s.arg(name).arg(at.x()).arg(at.y());
}

} // namespace

class TestBarRoom : public QObject
{
    Q_OBJECT

private slots:
    void barsAboveEveryPage_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        const std::pair<const char *, Role> roles[] = {
            {"station", Role::Station}, {"assembly", Role::Assembly}, {"board", Role::Board}, {"bind", Role::Bind}};
        for (const auto &[name, role] : roles)
            for (const char *language : {"ru", "kk"})
                for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)})
                    QTest::addRow("%s %s %dx%d", name, language, size.width(), size.height())
                        << int(role) << QString::fromLatin1(language) << size;
    }

    void barsAboveEveryPage()
    {
        QFETCH(int, role);
        QFETCH(QString, language);
        QFETCH(QSize, size);
        UiFixture f;
        switch (Role(role)) {
        case Role::Station:
            {
                devserver::NewOrder order;
                devserver::NewDish dish;
                dish.productId = f.server->demo().productByName.value(u"Плов"_s);
                order.dishes.append(dish);
                order.createdAt = QDateTime::currentDateTime().addSecs(-180);
                order.plannedStartAt = order.createdAt;
                f.server->addOrder(order);
            }
            f.pair(f.server->bindStation(f.server->demo().hotStationId));
            break;
        case Role::Assembly:
            f.pair(f.server->bindAssembly());
            break;
        case Role::Board:
            f.pair(f.server->bindBoard());
            break;
        case Role::Bind:
            break;
        }
        KdsController &c = f.open(size);
        f.language->choose(language);
        const QStringList controls = headerControls(Role(role));
        for (const QString &control : controls)
            QVERIFY2(f.waitFor(control), qPrintable(control));
        f.settle();
        QVERIFY(!f.isShown(u"testServerBar"_s));
        QVERIFY(!f.isShown(u"updateBar"_s));

        // Both bars come while the screen is up: the local server is a test server and offers a
        // newer release.
        f.offerNewerRelease(c, [&f](KelmarUpdateServices &services) {
            services.serverAddress = [&f]() -> std::optional<QString> { return f.server->base(); };
        });
        QCOMPARE(f.update->state(), KelmarUpdate::Ready);
        QVERIFY(f.waitFor(u"testServerBar"_s));
        QVERIFY(f.waitFor(u"updateBar"_s));
        f.settle();

        const QQuickItem *testBar = f.item(u"testServerBar"_s);
        const QQuickItem *updateBar = f.item(u"updateBar"_s);
        QCOMPARE(testBar->mapToScene({0, 0}).y(), 0.0);
        QVERIFY(testBar->height() > 0);
        QCOMPARE(updateBar->mapToScene({0, 0}).y(), testBar->height());
        QVERIFY(updateBar->height() > 0);
        const double barsBottom = updateBar->mapToScene({0, updateBar->height()}).y();
        QQuickItem *page = f.item(u"page"_s);
        QCOMPARE(page->mapToScene({0, 0}).y(), barsBottom);
        QCOMPARE(page->y() + page->height(), f.window()->contentItem()->height());

        for (const QString &control : controls) {
            const QQuickItem *item = f.item(control);
            QVERIFY2(f.isShown(control), qPrintable(control));
            QVERIFY2(item->mapToScene({0, 0}).y() >= barsBottom - 0.5, qPrintable(describe(item) + u" is under a bar"_s));
        }
        // Nothing else of the page is drawn under them either.
        QList<QQuickItem *> items;
        shownItems(page, items);
        QStringList under;
        for (const QQuickItem *item : std::as_const(items))
            if (item->mapToScene({0, 0}).y() < barsBottom - 0.5)
                under.append(describe(item));
        QVERIFY2(under.isEmpty(), qPrintable(under.join(u", "_s)));
    }
};

QTEST_MAIN(TestBarRoom)
#include "tst_bar_room.moc"
