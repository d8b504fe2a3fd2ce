// The guests' status board and the stop-list sheet against the local server, offscreen: numbers
// newest first with the newest singled out, "just ready" ending with the board's clock, numbers as
// large as a column allows and never cut or overlapping, no touch but the screen menu; taking a
// dish off sale with a reason and back, a failed change, the read-only list and both languages.
#include "board_seed.h"
#include "ui_fixture.h"

#include "kit/i18n/kelmar_language.h"
#include "kit/theme/network_theme.h"
#include "devserver/network_logo.h"

#include <QFontMetricsF>
#include <QJsonArray>

namespace {

// Walks the item tree depth first, so the result follows child order; the newest-first checks
// compare that order directly. Hidden items are left out but their children are still visited. A
// column that is not found gives an empty list.
QList<QQuickItem *> numbersIn(UiFixture &f, const QString &column)
{
    QList<QQuickItem *> found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName().startsWith(QStringLiteral("board-")) && UiFixture::shown(item)
            && item->objectName() != QStringLiteral("boardScreen"))
            found.append(item);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    if (QQuickItem *c = f.item(column))
        walk(c);
    return found;
}

// Reads the generic "text" property, so it needs no knowledge of the QML type behind a number.
QStringList numberTexts(const QList<QQuickItem *> &items)
{
    QStringList texts;
    for (QQuickItem *i : items)
        texts << i->property("text").toString();
    return texts;
}

QStringList asTexts(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts;
}

// Pairs before opening, so the window comes up already bound as a board. A wait that runs out only
// warns here; the calling test then fails on its own checks, with the warning in its output to
// explain why.
KdsController &openBoard(UiFixture &f, QSize size = {1280, 720})
{
    f.pair(f.server->bindBoard());
    KdsController &c = f.open(size);
    if (!f.waitFor(QStringLiteral("boardScreen")))
        qWarning("the board is not shown");
    // The screen can be up before its data is. Waiting for the first update keeps a test such as
    // empty() from judging a board that has not been filled yet.
    if (!QTest::qWaitFor([&c] { return c.updatedAt().has_value(); }, 5000))
        qWarning("the board was never fetched");
    f.settle();
    return c;
}

// Counts over the server's whole request log, so the number grows through a test: 1 after a dish
// is stopped, 2 after it is returned.
int puts(devserver::DevServer &server)
{
    int count = 0;
    for (const auto &r : server.front().log().recorded())
        count += r.method == "PUT" && r.path.endsWith(QStringLiteral("/availability")) ? 1 : 0;
    return count;
}

// The loop does not stop at the first match: each later PUT overwrites the body, which leaves the
// newest one. With no such request the object is empty, so callers first wait for puts() to reach
// the number they expect.
QJsonObject lastPut(devserver::DevServer &server)
{
    QJsonObject body;
    for (const auto &r : server.front().log().recorded())
        if (r.method == "PUT" && r.path.endsWith(QStringLiteral("/availability")))
            body = QJsonDocument::fromJson(r.body).object();
    return body;
}

// Opens the stop-list sheet from the screen menu of a device bound as `kind`.
KdsController &openStopList(UiFixture &f, const QString &kind = QStringLiteral("station"))
{
    // Only "assembly" picks the assembly binding; any other kind is bound to the demo's hot
    // station.
    f.pair(kind == u"assembly" ? f.server->bindAssembly() : f.server->bindStation(f.server->demo().hotStationId));
    KdsController &c = f.open();
    // The menu is opened only once the device record has arrived.
    if (!QTest::qWaitFor([&c] { return c.device().has_value(); }, 5000))
        qWarning("no device record");
    // The entry is waited for only if the tap on the menu button succeeded; either failure gives
    // the same warning.
    if (!f.tap(QStringLiteral("deviceMenu")) || !f.waitFor(QStringLiteral("menuStopList")))
        qWarning("no stop-list entry");
    f.tap(QStringLiteral("menuStopList"));
    f.waitFor(QStringLiteral("stopListNote"));
    return c;
}

} // namespace

// Each test builds its own UiFixture, with its own server, window and language, so no test depends
// on what another left behind and each can be run alone.
class TestBoardScreen : public QObject
{
    Q_OBJECT

private slots:
    // Ready numbers newest first, the newest in its box with "just ready", which ends two minutes
    // after it became ready by the board's own clock.
    void numbersAndHighlight()
    {
        UiFixture f;
        const BoardSeed seed = seedBoard(*f.server, 3, 3);
        KdsController &c = openBoard(f);
        QTRY_COMPARE(numberTexts(numbersIn(f, QStringLiteral("preparing"))), asTexts(seed.preparing));
        // The seed lists ready numbers oldest first, so the last is the newest. With ready numbers
        // a, b, c the column must read c, b, a: c from the highlight box, then the rest turned
        // round by hand.
        const QString newest = QString::number(seed.ready.last());
        QVERIFY(f.isShown(QStringLiteral("highlightBox")));
        QCOMPARE(f.text(QStringLiteral("board-") + newest), newest);
        QList<int> rest{seed.ready.at(1), seed.ready.at(0)};
        QStringList ready = numberTexts(numbersIn(f, QStringLiteral("readyColumn")));
        QCOMPARE(ready, QStringList{newest} + asTexts(rest));
        QVERIFY(f.isShown(QStringLiteral("justReady")));
        QCOMPARE(f.text(QStringLiteral("justReady")), QStringLiteral("Только что"));
        QCOMPARE(f.text(QStringLiteral("branchName")), c.device()->restaurantName);
        QVERIFY(f.isShown(QStringLiteral("boardLetter")));
        QVERIFY(f.isShown(QStringLiteral("clock")));

        // 121 000 ms is one second past the two minutes. The shift is made on the server's clock
        // and the test machine's own clock is untouched, so the label can only end if the board
        // goes by server time. The highlight box must outlive the label.
        f.server->shiftClock(121'000);
        c.refresh();
        QVERIFY(f.waitFor(QStringLiteral("justReady"), false));
        QVERIFY(f.isShown(QStringLiteral("highlightBox")));

        f.language->choose(QStringLiteral("kk"));
        // The shift is an absolute offset, not added to the previous one: 0 undoes the 121
        // seconds, the same number is fresh again and the label comes back, this time in Kazakh.
        f.server->shiftClock(0);
        c.refresh();
        QVERIFY(f.waitFor(QStringLiteral("justReady")));
        QCOMPARE(f.text(QStringLiteral("justReady")), QStringLiteral("Жаңа ғана"));
    }

    void empty()
    {
        // Nothing is seeded, so the board has been fetched but holds no orders; the header hint
        // stays and no connection notice appears.
        UiFixture f;
        openBoard(f);
        QVERIFY(!f.isShown(QStringLiteral("highlightBox")));
        QVERIFY(numbersIn(f, QStringLiteral("readyColumn")).isEmpty());
        QVERIFY(f.isShown(QStringLiteral("numberOnReceipt")));
        QVERIFY(!f.isShown(QStringLiteral("connection")));
    }

    // The header shows the logo of the network's theme (fetched from the server and stored with
    // the theme), the branch's letter while the theme has none.
    void networkLogo()
    {
        UiFixture f;
        openBoard(f);
        QVERIFY(f.isShown(QStringLiteral("boardLetter")));
        QVERIFY(!f.isShown(QStringLiteral("boardLogo")));

        NetworkTheme theme;
        theme.companyId = f.server->demo().companyId;
        // The logo address points at the local server, so the fetch needs no outside network.
        theme.logoUrl = f.server->base() + devserver::NetworkLogo::path();
        theme.version = QStringLiteral("board|logo");
        // Waits for the whole apply task, so hasLogo() can be checked straight after it without
        // polling.
        waitForTask(f.networkTheme->apply(theme));
        QVERIFY(f.networkTheme->hasLogo());
        QVERIFY(f.waitFor(QStringLiteral("boardLogo")));
        QVERIFY(!f.isShown(QStringLiteral("boardLetter")));
        const QQuickItem *image = f.item(QStringLiteral("networkLogoImage"));
        QVERIFY(image && UiFixture::shown(image));
        // A visible image item may still be blank; paintedWidth rises above 0 only when a picture
        // has been loaded and laid out, hence the retrying check.
        QTRY_VERIFY(image->property("paintedWidth").toDouble() > 0);

        f.networkTheme->reset();
        QVERIFY(f.waitFor(QStringLiteral("boardLetter")));
        QVERIFY(!f.isShown(QStringLiteral("boardLogo")));
    }

    // Nothing but the settings button takes a touch.
    void onlyTheMenuTakesTouch()
    {
        UiFixture f;
        seedBoard(*f.server, 4, 4);
        openBoard(f);
        QQuickItem *menu = f.item(QStringLiteral("deviceMenu"));
        QVERIFY(menu);
        QStringList touchable;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            bool inMenu = false;
            // Climbs from the item to the root: the menu button itself and everything inside it
            // count as the menu and are excused.
            for (QQuickItem *p = item; p; p = p->parentItem())
                inMenu = inMenu || p == menu;
            // Plain texts take no touch of their own (they hold no links).
            if (!inMenu && UiFixture::shown(item) && !item->inherits("QQuickText")
                && (item->acceptedMouseButtons() != Qt::NoButton || item->acceptTouchEvents()))
                touchable << QString::fromLatin1(item->metaObject()->className()) + u' ' + item->objectName();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(f.item(QStringLiteral("boardScreen")));
        QVERIFY2(touchable.isEmpty(), qPrintable(touchable.join(u", ")));
        QVERIFY(f.tap(QStringLiteral("deviceMenu")));
        QVERIFY(f.waitFor(QStringLiteral("menuDone")));
        // The board's menu opens but offers no stop-list entry, unlike the one openStopList() uses
        // on station and assembly devices.
        QVERIFY(!f.isShown(QStringLiteral("menuStopList")));
    }

    // At any length of list every number stands whole inside its column, none over another; the
    // digit height reached on a 1920 × 1080 screen is printed.
    void numberSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        // Three counts by two sizes give six rows, and the 120 row below makes seven. The count is
        // used for both columns.
        for (int count : {5, 20, 60})
            for (QSize size : {QSize(1920, 1080), QSize(1280, 720)})
                QTest::addRow("%d at %dx%d", count, size.width(), size.height()) << count << size;
        QTest::addRow("120 at 1280x720") << 120 << QSize(1280, 720);
    }

    void numberSizes()
    {
        QFETCH(int, count);
        QFETCH(QSize, size);
        UiFixture f;
        seedBoard(*f.server, count, count);
        openBoard(f, size);
        QTRY_COMPARE(numbersIn(f, QStringLiteral("preparing")).size(), count);
        for (const QString &column : {QStringLiteral("preparing"), QStringLiteral("readyColumn")}) {
            const QList<QQuickItem *> items = numbersIn(f, column);
            QQuickItem *area = nullptr;
            // More than one item is called "numbersArea", so the right one is found by climbing
            // from each candidate until the column turns up among its parents.
            for (QQuickItem *candidate : f.items(QStringLiteral("numbersArea")))
                for (QQuickItem *p = candidate; p; p = p->parentItem())
                    if (p == f.item(column))
                        area = candidate;
            QVERIFY(area);
            // Scene coordinates put the area and the numbers, which have different parents, on one
            // scale.
            const QRectF areaRect = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
            QList<QRectF> rects;
            double pixelSize = 0;
            for (QQuickItem *i : items) {
                if (!area->isAncestorOf(i))
                    continue; // the highlighted number
                const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                // contentWidth is the width the text itself needs. If it exceeds the item's width,
                // the digits spill out or are shortened; half a pixel is allowed for rounding.
                QVERIFY2(i->property("contentWidth").toDouble() <= i->width() + 0.5,
                         qPrintable(QStringLiteral("number %1 wider than its cell").arg(i->property("text").toString())));
                const QFont font = i->property("font").value<QFont>();
                pixelSize = font.pixelSize();
                // Containment in the area is required only for fonts above 24 px; the width and
                // overlap checks hold at every size.
                if (pixelSize > 24)
                    QVERIFY2(areaRect.contains(r.adjusted(0.5, 0.5, -0.5, -0.5)),
                             qPrintable(QStringLiteral("number %1 cut").arg(i->property("text").toString())));
                // Each number is compared with those before it, so every pair is checked once.
                // Shrinking by half a pixel lets neighbours touch: a cell ending at 100 and one
                // starting at 99.8 pass, since the second is tested from 100.3.
                for (const QRectF &other : rects)
                    QVERIFY2(!other.intersects(r.adjusted(0.5, 0.5, -0.5, -0.5)), "numbers overlap");
                rects << r;
            }
            // Printed for information, nothing is asserted. pixelSize is that of the last number
            // checked in the column, and the height is measured on a bold "8" at that size.
            if (column == u"preparing") {
                QFont font(QStringLiteral("Inter"));
                font.setWeight(QFont::Bold);
                font.setPixelSize(int(pixelSize));
                const double digit = QFontMetricsF(font).tightBoundingRect(QStringLiteral("8")).height();
                qInfo().noquote() << QStringLiteral("board %1x%2, %3 numbers a column: size %4 px, digit height %5 px")
                                         .arg(size.width()).arg(size.height()).arg(count)
                                         .arg(pixelSize, 0, 'f', 1).arg(digit, 0, 'f', 1);
            }
        }
    }

    // Putting a dish on the stop list asks why and sends the cause's text; taking it off sends no
    // reason; each says so in a message and reloads the list.
    void stopAndReturn()
    {
        UiFixture f;
        f.server->setStopListManaged(true);
        openStopList(f);
        // Rows and buttons are named by product id, as "stop-" or "toggle-" plus the id, so the id
        // is looked up by dish name first.
        const QString plov = f.server->demo().productByName.value(QStringLiteral("Плов"));
        QVERIFY(f.waitFor(QStringLiteral("stop-") + plov));
        QCOMPARE(f.text(QStringLiteral("stopListNote")),
                 QStringLiteral("Блюдо в стопе не продаётся на кассе, сайте, в приложении и у агрегаторов"));
        QVERIFY(f.tap(QStringLiteral("toggle-") + plov));
        QVERIFY(f.waitFor(QStringLiteral("stopReason-RAN_OUT")));
        QVERIFY(!f.item(QStringLiteral("confirmStop"))->isEnabled());
        // "Other" needs words of its own: it opens a text field, and the confirm button stays
        // disabled while that field is empty. Going back to a ready-made reason enables it.
        QVERIFY(f.tap(QStringLiteral("stopReason-OTHER")));
        QVERIFY(f.waitFor(QStringLiteral("stopReasonText")));
        QVERIFY(!f.item(QStringLiteral("confirmStop"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("stopReason-RAN_OUT")));
        QTRY_VERIFY(f.item(QStringLiteral("confirmStop"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("confirmStop")));
        QTRY_COMPARE(puts(*f.server), 1);
        QVERIFY(f.waitFor(QStringLiteral("confirmStop"), false));
        QJsonObject body = lastPut(*f.server);
        QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("STOP_LIST"));
        // The request carries the reason's readable text, not its code RAN_OUT.
        QCOMPARE(body.value(QStringLiteral("reason")).toString(), QStringLiteral("Закончились продукты"));
        QTRY_COMPARE(f.text(QStringLiteral("snackText")), QStringLiteral("«Плов» в стопе"));
        QVERIFY(!f.ui->screen().snackError());
        // Retried, because the row changes only when the reloaded list has arrived.
        QTRY_VERIFY(UiFixture::textsIn(f.item(QStringLiteral("stop-") + plov)).contains(QStringLiteral("В стопе")));
        QVERIFY(UiFixture::textsIn(f.item(QStringLiteral("stop-") + plov))
                    .contains(QStringLiteral("Горячее · Закончились продукты")));
        QCOMPARE(f.text(QStringLiteral("toggle-") + plov), QStringLiteral("Вернуть"));
        // Clears the first message before the second change, so the next one is read on its own.
        f.ui->screen().hideSnack();
        f.settle();

        // Returning a dish has no reason step: this single tap must send the second PUT.
        QVERIFY(f.tap(QStringLiteral("toggle-") + plov));
        QTRY_COMPARE(puts(*f.server), 2);
        body = lastPut(*f.server);
        QCOMPARE(body.value(QStringLiteral("status")).toString(), QStringLiteral("ACTIVE"));
        // The key must be absent altogether, not present with an empty value.
        QVERIFY(!body.contains(QStringLiteral("reason")));
        QTRY_COMPARE(f.text(QStringLiteral("snackText")), QStringLiteral("«Плов» снова продаётся"));
        QTRY_VERIFY(UiFixture::textsIn(f.item(QStringLiteral("stop-") + plov)).contains(QStringLiteral("В продаже")));
        QVERIFY(!f.isShown(QStringLiteral("stopReason-RAN_OUT")));
    }

    // A refused change shows the error and keeps the sheet and its list as they were.
    void failedChange()
    {
        UiFixture f;
        f.server->setStopListManaged(true);
        openStopList(f);
        const QString plov = f.server->demo().productByName.value(QStringLiteral("Плов"));
        QVERIFY(f.waitFor(QStringLiteral("stop-") + plov));
        // The count is taken after the list has loaded and before the change, as the baseline for
        // the check at the end.
        const int loads = requestsTo(f, QStringLiteral("/kds/stop-list"));
        // The rule matches only PUTs whose path ends in "availability", so loading the list still
        // works. The message in the error body is the text the snack must show.
        f.server->faults().addRule(ServerFixture::answer(
            "PUT", QStringLiteral("availability$"), 409,
            "{\"error\":{\"code\":\"BUSINESS_RULE_VIOLATED\",\"message\":\"Стоп-лист сейчас не изменить\"}}"));
        QVERIFY(f.tap(QStringLiteral("toggle-") + plov));
        QVERIFY(f.waitFor(QStringLiteral("stopReason-EQUIPMENT")));
        QVERIFY(f.tap(QStringLiteral("stopReason-EQUIPMENT")));
        QTRY_VERIFY(f.item(QStringLiteral("confirmStop"))->isEnabled());
        QVERIFY(f.tap(QStringLiteral("confirmStop")));
        QTRY_COMPARE(f.text(QStringLiteral("snackText")), QStringLiteral("Стоп-лист сейчас не изменить"));
        QVERIFY(f.ui->screen().snackError());
        QVERIFY(f.isShown(QStringLiteral("stopListNote")));
        QVERIFY(UiFixture::textsIn(f.item(QStringLiteral("stop-") + plov)).contains(QStringLiteral("В продаже")));
        // A missing reload cannot be waited for, so the test gives an unwanted one 200 ms to reach
        // the server before comparing the counts.
        QTest::qWait(200);
        QCOMPARE(requestsTo(f, QStringLiteral("/kds/stop-list")), loads);
    }

    static int requestsTo(UiFixture &f, const QString &suffix) { return f.requestsTo(suffix); }

    // Staff without the right: the read-only note, tags and no buttons; the sheet in Kazakh.
    void readOnlyInKazakh()
    {
        UiFixture f;
        f.server->setStopListManaged(false);
        openStopList(f, QStringLiteral("assembly"));
        // The language changes while the sheet is already open, so its texts must be translated in
        // place.
        f.language->choose(QStringLiteral("kk"));
        const QString plov = f.server->demo().productByName.value(QStringLiteral("Плов"));
        QVERIFY(f.waitFor(QStringLiteral("stop-") + plov));
        QCOMPARE(f.text(QStringLiteral("stopListNote")),
                 QStringLiteral("Стопқа қоюды және алуды осындай құқығы бар қызметкер жасай алады"));
        QVERIFY(!f.isShown(QStringLiteral("toggle-") + plov));
        QVERIFY(UiFixture::textsIn(f.item(QStringLiteral("stop-") + plov)).contains(QStringLiteral("Сатылымда")));
        // A search that finds nothing.
        QVERIFY(f.tap(QStringLiteral("stopSearch")));
        // Setting the property from code does not emit textEdited, which Qt sends only for edits
        // by the user, so the signal is raised by hand on the next line to start the search.
        f.item(QStringLiteral("stopSearch"))->setProperty("text", QStringLiteral("  СУШИ "));
        QMetaObject::invokeMethod(f.item(QStringLiteral("stopSearch")), "textEdited");
        QTRY_VERIFY(f.isShown(QStringLiteral("noDishes")));
        QCOMPARE(f.text(QStringLiteral("noDishes")), QStringLiteral("Ештеңе табылмады"));
    }
};

// Starts a GUI application and runs the private slots in order of declaration, numberSizes() once
// for each row of numberSizes_data(). The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestBoardScreen)
#include "tst_board_screen.moc"
