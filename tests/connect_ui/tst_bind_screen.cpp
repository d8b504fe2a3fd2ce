// The bind screen drawn offscreen over a controller against the local server: a person types the
// phone and password, passes the second factor, picks the station and the screen ends bound with
// the station's tasks; the QR code drawn on the set-up step decodes to the server's address.
#include "connect_ui_fixture.h"
#include "zbar_read.h"

#include "kit/controls/kelmar_icons.h"
#include "kit/controls/kelmar_style.h"
#include "kit/theme/brand_palette.h"
#include "kit/theme/kelmar_theme.h"
#include "app/ui/core/kds_theme.h"
#include "app/ui/shell/kds_ui.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QQmlComponent>
#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The inner binding says host.screen because a plain `screen` inside BindScreen would name its own
// property and bind it to itself. As `screen` is required, the window cannot be created unless the
// value is given before loading.
const char *const hostQml =
    "import QtQuick\n"
    "import Kds.Ui.Core\n"
    "import Kds.Ui.Bind\n"
    "import Kelmar.Connect\n"
    "Window {\n    id: host\n"
    "    required property KdsScreen screen\n"
    "    width: 1280; height: 1400; visible: true\n"
    "    BindScreen { anchors.fill: parent; screen: host.screen }\n"
    "}\n";

// The bind screen alone in a window, with the kit's style and the kitchen colours.
struct ScreenFixture : BindFixture
{
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<KdsScreen> kdsScreen;
    // Belongs to the engine as its root object, so it is gone once the engine is reset.
    QQuickWindow *window = nullptr;
    // Gathers the QML warnings of the fixture's whole life; several tests end by requiring it to
    // be empty.
    QStringList warnings;

    // The icon provider, style, theme and warning handler are in place before the QML loads,
    // because the first bindings already use them. The screen comes from kdsScreen here; the
    // base's open() and its model are not used.
    ScreenFixture()
    {
        KdsUi::prepareApplication();
        kdsScreen = std::make_unique<KdsScreen>(*controller, *theme);
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The engine takes ownership of the provider, and the style and theme below have the
        // engine as parent, so none of them is deleted by hand.
        engine->addImageProvider(QStringLiteral("kelmaricon"), new KelmarIconProvider);
        auto *style = new KelmarStyle(engine.get());
        style->apply(KelmarTheme::build(BrandPalette::kelmar(), false));
        KelmarStyle::install(*engine, style);
        KdsTheme::install(*engine, new KdsTheme(engine.get()));
        // Connected before loadData so that errors in the QML itself are caught too; the qFatal
        // below prints them.
        QObject::connect(engine.get(), &QQmlApplicationEngine::warnings, engine.get(),
                         [this](const QList<QQmlError> &list) {
                             for (const QQmlError &e : list)
                                 warnings.append(e.toString());
                         });
        engine->setInitialProperties({{QStringLiteral("screen"), QVariant::fromValue(kdsScreen.get())}});
        engine->loadData(QByteArray(hostQml));
        const QList<QObject *> roots = engine->rootObjects();
        // The list of roots is empty when the QML did not compile or a required property was
        // missing.
        window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
        if (!window)
            qFatal("the bind screen does not load: %s", qPrintable(warnings.join(u'\n')));
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    ~ScreenFixture()
    {
        // The engine goes first because its window still has bindings to kdsScreen, and kdsScreen
        // in turn uses the controller of the base, which is destroyed later. Members alone would
        // be destroyed in the opposite order.
        engine.reset();
        kdsScreen.reset();
    }

    // An item's opacity does not include that of its parents, so the whole chain up to the root is
    // checked. A null item would count as shown, so callers test for null first.
    static bool shown(const QQuickItem *item)
    {
        for (const QQuickItem *p = item; p; p = p->parentItem())
            if (!p->isVisible() || p->opacity() <= 0)
                return false;
        return true;
    }

    // The shown item with the objectName, else any.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *any = nullptr;
        QQuickItem *visible = nullptr;
        // A std::function, because the lambda calls itself. It follows the visual tree, and
        // remembers the first match of any kind and the first shown match: two items may carry one
        // name while just one is on view.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName() == name) {
                any = any ? any : i;
                if (!visible && shown(i))
                    visible = i;
            }
            for (QQuickItem *child : i->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return visible ? visible : any;
    }

    bool waitShown(const QString &name, int ms = 15000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            // Looked up afresh in each round, since a page change may have deleted the item found
            // before. qWait keeps the event loop running, so replies and animations go on
            // meanwhile.
            const QQuickItem *i = item(name);
            if (i && shown(i))
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    bool tap(const QString &name)
    {
        QQuickItem *i = item(name);
        if (!i || !shown(i))
            return false;
        // The click goes to the item's centre in window coordinates. True means that the click was
        // sent, not that a control accepted it, so callers check the effect themselves.
        const QPointF centre = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Taps the field and types into it as a keyboard would.
    bool type(const QString &name, const QString &text)
    {
        QQuickItem *i = item(name);
        if (!i || !shown(i))
            return false;
        // Focus is set directly, without a mouse click; the keys are sent to the window, which
        // hands them to the focused item. Characters outside Latin-1 would be lost in toLatin1(),
        // so this suits phones, passwords and codes. Text already in the field is not cleared.
        i->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        return true;
    }

    std::optional<QString> decode(const QImage &image) const
    {
        // zbarRead takes a path, so the image passes through a temporary file, which is removed
        // with the folder after the read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shown.png"));
        return image.save(path) ? zbarRead(path) : std::nullopt;
    }
};

// The values have blanks on purpose: " Дастархан " tests trimming and "  " tests that a blank row
// is left out. The alias lets C++ reach the sheet through property("sheet").
const char *const partsQml =
    "import QtQuick\n"
    "import Kelmar.Connect\n"
    "Item {\n"
    "    id: host\n"
    "    required property var texts\n"
    "    anchors.fill: parent\n"
    "    property alias sheet: sheet\n"
    "    KelmarDeviceAccountDeletionSheet { id: sheet; texts: host.texts }\n"
    "    KelmarAboutCardView {\n"
    "        objectName: \"testAboutCard\"; width: 500; version: \"0.1.0\"; build: 17\n"
    "        rows: [{ label: \"Сеть\", value: \" Дастархан \" }, { label: \"Филиал\", value: \"  \" }]\n"
    "    }\n"
    "}\n";

} // namespace

// Each test builds its own ScreenFixture, hence its own engine and window, so no page or language
// choice in one window carries over to the next test.
class TestBindScreen : public QObject
{
    Q_OBJECT

private slots:
    void signInPickAndWork();
    void setUpQrCodeDecodes();
    void wrongPasswordUnderTheField();
    void languageSwitchInTheFrame();
    void accountDeletionSheetAndAboutCard();
    void networkMarkShowsTheLogo();
    void placeScreenFollowsTheLanguage();
};

void TestBindScreen::signInPickAndWork()
{
    ScreenFixture f;
    // Placed before the pairing, so the task is already waiting when the station loads its queue.
    const auto order = f.server->addOrder(f.server->demo().hotStationId, {QStringLiteral("Плов")});
    QVERIFY(f.waitShown(QStringLiteral("phoneField")));
    const auto account = f.account("totp");
    QVERIFY(f.type(QStringLiteral("phoneField"), account.phone));
    QVERIFY(f.type(QStringLiteral("passwordField"), account.password));
    QVERIFY(f.tap(QStringLiteral("signInButton")));

    QVERIFY2(f.waitShown(QStringLiteral("totpCode")), qPrintable(f.warnings.join(u'\n')));
    // The code depends on the time, so it is worked out just before typing. No button is pressed
    // afterwards: the step is expected to move on once the code is complete.
    QVERIFY(f.type(QStringLiteral("totpCode"), totpNow(account.totpSecret)));

    // The one branch is chosen at once; the person picks the hot station and pairs.
    const QString hot = QStringLiteral("bindOption-KDS_STATION:") + f.server->demo().hotStationId;
    QVERIFY2(f.waitShown(hot), qPrintable(f.warnings.join(u'\n')));
    // The tiles settle while the options arrive; tap again as a person would until it is chosen.
    for (int attempt = 0; attempt < 10 && !f.item(hot)->property("chosen").toBool(); ++attempt) {
        // A tap can miss while the tiles move. Up to 10 taps are made, each followed by up to 500
        // ms of waiting in steps of 20 ms, about 5 seconds in all. The state is read again before
        // each tap, so a chosen tile is not tapped twice.
        QVERIFY(f.tap(hot));
        for (int waited = 0; waited < 500 && !f.item(hot)->property("chosen").toBool(); waited += 20)
            QTest::qWait(20);
    }
    // The loop also ends when its attempts run out; this tells the two endings apart.
    QVERIFY(f.item(hot)->property("chosen").toBool());
    QVERIFY(f.tap(QStringLiteral("bindButton")));

    QTRY_VERIFY_WITH_TIMEOUT(f.controller->device(), 15000);
    // The station's task from the server is loaded.
    QTRY_VERIFY2_WITH_TIMEOUT(std::any_of(f.controller->queue().active.cbegin(), f.controller->queue().active.cend(),
                                          [&](const KitchenTask &t) { return t.orderId == order.orderId; }),
                              qPrintable(QStringLiteral("%1 active tasks, %4 upcoming, station %5, online %2, message %3")
                                             .arg(f.controller->queue().active.size())
                                             .arg(f.controller->online())
                                             .arg(f.controller->message().value_or(QStringLiteral("none")))
                                             .arg(f.controller->queue().upcoming.size())
                                             .arg(f.controller->device()->stationId.value_or(QStringLiteral("none")))),
                              15000);
    QVERIFY(f.controller->api());
    QVERIFY(f.secure->values.contains(QStringLiteral("deviceToken")));
    // The token must not be empty for the search below to mean anything, because every byte array
    // contains the empty one.
    QVERIFY(!f.secure->values.value(QStringLiteral("deviceToken")).isEmpty());
    // The device token belongs in the secure store, so the raw bytes of the ordinary settings file
    // are searched for it.
    QFile settings(f.prefs->fileName());
    if (settings.open(QIODevice::ReadOnly))
        QVERIFY(!settings.readAll().contains(f.secure->values.value(QStringLiteral("deviceToken")).toUtf8()));
}

void TestBindScreen::setUpQrCodeDecodes()
{
    ScreenFixture f;
    QVERIFY(f.waitShown(QStringLiteral("phoneField")));
    // This account has no second factor yet, so signing in leads to the set-up step with its QR
    // code, not to the code field.
    const auto account = f.account("enrol");
    QVERIFY(f.type(QStringLiteral("phoneField"), account.phone));
    QVERIFY(f.type(QStringLiteral("passwordField"), account.password));
    QVERIFY(f.tap(QStringLiteral("signInButton")));
    QVERIFY(f.waitShown(QStringLiteral("setupQr")));
    QQuickItem *qr = f.item(QStringLiteral("setupQr"));
    const QString uri = qr->property("text").toString();
    QVERIFY(uri.startsWith(u"otpauth://"));

    // Gives the window time to paint the code before it is grabbed.
    QTest::qWait(50);
    const QImage shot = f.window->grabWindow();
    // The 8 units added on each side keep a blank border round the code, which a reader needs to
    // find its edges.
    const QRectF area = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).adjusted(-8, -8, 8, 8);
    // The grabbed image is in device pixels and the item in logical units. With a ratio of 2, an
    // area at (92, 42) that is 216 wide is cut out at (184, 84), 432 wide.
    const qreal ratio = shot.devicePixelRatio();
    const QImage code = shot.copy(QRect((area.topLeft() * ratio).toPoint(), (area.size() * ratio).toSize()));
    const std::optional<QString> decoded = f.decode(code);
    QVERIFY2(decoded, "zbarimg read nothing from the drawn code");
    QCOMPARE(*decoded, uri);

    // The key goes to the clipboard without its blanks, with the short notice.
    QVERIFY(f.tap(QStringLiteral("copySetupKey")));
    const QString key = f.item(QStringLiteral("setupKey"))->property("text").toString();
    // remove() changes its string in place, so it works on a copy; the key with its blanks is
    // needed for the groups below.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QString(key).remove(u' '));
    QVERIFY(f.waitShown(QStringLiteral("copiedNotice")));

    // No group of the key is cut in two by a line break: each group's first and last characters
    // stand on one line.
    QQuickItem *keyItem = f.item(QStringLiteral("setupKey"));
    // Narrow enough to make the key wrap; on a single line the check below would prove nothing.
    keyItem->setWidth(120);
    QTest::qWait(20);
    qsizetype start = 0;
    while (start < key.size()) {
        // For "ABCD EFGH" the first round has start 0 and end 4 and compares positions 0 and 3. In
        // the second no blank follows, so end becomes 9 and positions 5 and 8 are compared; start
        // is then 10 and the loop ends.
        qsizetype end = key.indexOf(u' ', start);
        if (end < 0)
            end = key.size();
        QRectF first, last;
        QMetaObject::invokeMethod(keyItem, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, int(start)));
        QMetaObject::invokeMethod(keyItem, "positionToRectangle", Q_RETURN_ARG(QRectF, last), Q_ARG(int, int(end - 1)));
        // Equal y means the same line. 1 is added because qFuzzyCompare is relative and unfit for
        // values at 0, where the first line may stand.
        QVERIFY2(qFuzzyCompare(first.y() + 1, last.y() + 1), qPrintable(key.mid(start, end - start)));
        start = end + 1;
    }

    // The network is named once on the set-up step: by the header when the device knows it,
    // else by the step's own line.
    const QString line = f.item(QStringLiteral("stepNetwork"))->property("text").toString();
    const qsizetype open = line.indexOf(u'«');
    QVERIFY2(open >= 0, qPrintable(line));
    // Takes the text between the marks: in "Сеть «Дастархан»" they stand at 5 and 15, so 15 - 5 -
    // 1 = 9 characters are taken from position 6.
    const QString network = line.mid(open + 1, line.indexOf(u'»') - open - 1);
    QVERIFY(!network.isEmpty());
    QQuickItem *content = f.window->contentItem();
    int named = 0;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
        // A hidden item ends the walk for its whole branch, so names on pages not on view are not
        // counted.
        if (!ScreenFixture::shown(i))
            return;
        if (i->inherits("QQuickText") && i->property("text").toString().contains(u'«' + network + u'»'))
            ++named;
        for (QQuickItem *child : i->childItems())
            walk(child);
    };
    walk(content);
    // Zero would mean that the network is not named at all, two that the header and the step both
    // name it.
    QCOMPARE(named, 1);
}

void TestBindScreen::placeScreenFollowsTheLanguage()
{
    ScreenFixture f;
    QVERIFY(f.waitShown(QStringLiteral("phoneField")));
    QVERIFY(f.type(QStringLiteral("phoneField"), f.server->adminPhone()));
    QVERIFY(f.type(QStringLiteral("passwordField"), f.server->adminPassword()));
    QVERIFY(f.tap(QStringLiteral("signInButton")));
    QVERIFY2(f.waitShown(QStringLiteral("bindSignedInAs")), qPrintable(f.warnings.join(u'\n')));
    // The expected texts come from the shared tables, so a new wording needs no change in this
    // test.
    const KelmarStrings &ru = KelmarStrings::instance();
    const QString name = f.controller->admin()->displayName;
    QCOMPARE(f.item(QStringLiteral("bindSignedInAs"))->property("text").toString(), ru.bindSignedInAs(name));
    QCOMPARE(f.item(QStringLiteral("bindButton"))->property("text").toString(), ru.bindAction());

    QVERIFY(f.tap(QStringLiteral("language.kk")));
    QTRY_COMPARE(f.controller->language().code(), QStringLiteral("kk"));
    const KelmarStrings &kk = kelmarStringsFor(QStringLiteral("kk"));
    // The bindings may follow the controller's language a moment later, so the first text is
    // awaited; the name inside it must stay the same.
    QTRY_COMPARE(f.item(QStringLiteral("bindSignedInAs"))->property("text").toString(), kk.bindSignedInAs(name));
    QCOMPARE(f.item(QStringLiteral("bindButton"))->property("text").toString(), kk.bindAction());
    // If both tables had the same button text, the comparison above would pass even without a
    // switch.
    QVERIFY(kk.bindAction() != ru.bindAction());
    QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(u'\n')));
}

void TestBindScreen::accountDeletionSheetAndAboutCard()
{
    ScreenFixture f;
    // Built with the fixture's engine, so the parts see the same installed style, theme and icons
    // as the screen.
    QQmlComponent component(f.engine.get());
    component.setData(QByteArray(partsQml), QUrl(QStringLiteral("qrc:/parts.qml")));
    // The texts object is borrowed from the running bind screen, which must therefore outlive the
    // parts; they are declared after the fixture and so destroyed before it.
    QObject *texts = f.item(QStringLiteral("bindScreen"))->property("texts").value<QObject *>();
    QVERIFY(texts);
    std::unique_ptr<QObject> parts(component.createWithInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}}));
    QVERIFY2(parts, qPrintable(component.errorString()));
    auto *host = qobject_cast<QQuickItem *>(parts.get());
    // An object made by a component has no visual parent. Until it gets one it is not drawn,
    // `anchors.fill: parent` has nothing to fill, and item() cannot find it.
    host->setParentItem(f.window->contentItem());

    // The about card: blank rows left out, the version with its build last.
    QVERIFY(f.waitShown(QStringLiteral("about-Сеть")));
    QCOMPARE(f.item(QStringLiteral("about-Сеть"))->property("text").toString(), QStringLiteral("Дастархан"));
    // item() returns hidden items as well, so null here means that the row was not created at all.
    QVERIFY(!f.item(QStringLiteral("about-Филиал")));
    // The parts give no row with this label; the card makes it from its version and build
    // properties.
    QCOMPARE(f.item(QStringLiteral("about-Версия"))->property("text").toString(), QStringLiteral("0.1.0, сборка 17"));

    // The deletion sheet explains and only closes.
    const bool paired = f.controller->device().has_value();
    QObject *sheet = host->property("sheet").value<QObject *>();
    QVERIFY(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    QVERIFY(f.waitShown(QStringLiteral("accountDeletionText")));
    QCOMPARE(sheet->property("title").toString(), QStringLiteral("Удалить аккаунт"));
    QVERIFY(f.item(QStringLiteral("accountDeletionText"))->property("text").toString().startsWith(u"На этом экране нет личного аккаунта"));
    QCOMPARE(f.item(QStringLiteral("accountDeletionClose"))->property("text").toString(), QStringLiteral("Закрыть"));
    // The text can be on view while the sheet is still opening, so the tap waits until it is fully
    // open.
    QTRY_VERIFY(sheet->property("opened").toBool());
    QVERIFY(f.tap(QStringLiteral("accountDeletionClose")));
    QTRY_VERIFY(!sheet->property("visible").toBool());
    // Opening and closing the sheet must not change whether the device is paired.
    QCOMPARE(f.controller->device().has_value(), paired);
    QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(u'\n')));
}

void TestBindScreen::networkMarkShowsTheLogo()
{
    ScreenFixture f;
    QVERIFY(f.waitShown(QStringLiteral("signInSubtitle")));
    // Three times as wide as high, so at the expected height of 40 the painted width must be 120
    // if the shape is kept.
    QImage picture(120, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Stores a joined network directly in the controller's parts, without the joining dialogue;
    // the cases differ in nothing but the logo bytes.
    const auto joinWith = [&](const std::optional<QByteArray> &logo) {
        f.join->joined(NetworkLink(QStringLiteral("DASTAR"), std::nullopt, QStringLiteral("Дастархан"),
                                   f.server->base(), QStringLiteral("https://logo.example/d.png"), logo));
    };

    // A logo that is an image: the image, 40 high, fitted to its shape.
    joinWith(png);
    QVERIFY(f.waitShown(QStringLiteral("networkLogoImage")));
    auto *image = f.item(QStringLiteral("networkLogoImage"));
    // Decoding may end after the item appears, and paintedWidth is meaningful once the image is
    // ready.
    QTRY_COMPARE(image->property("status").toInt(), 1);  // Image.Ready
    QCOMPARE(image->height(), 40.0);
    QCOMPARE(image->property("paintedWidth").toReal(), 120.0);
    QVERIFY(!f.waitShown(QStringLiteral("networkInitial"), 0));

    // Bytes that are no image, and no logo at all: the first letter on the square.
    for (const auto &logo : {std::optional<QByteArray>("<html>"), std::optional<QByteArray>()}) {
        // The first round replaces a real image with unreadable bytes; the second starts from the
        // letter and gives no logo. Both must end with the first letter of "Дастархан".
        joinWith(logo);
        QVERIFY(f.waitShown(QStringLiteral("networkInitial")));
        QCOMPARE(f.item(QStringLiteral("networkInitial"))->property("text").toString(), QStringLiteral("Д"));
        QVERIFY(!f.waitShown(QStringLiteral("networkLogoImage"), 0));
    }
    QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(u'\n')));
}

void TestBindScreen::languageSwitchInTheFrame()
{
    ScreenFixture f;
    QVERIFY(f.waitShown(QStringLiteral("language.kk")));
    QCOMPARE(f.item(QStringLiteral("languageSwitch"))->property("selected").toString(), QStringLiteral("ru"));
    // Kept to show that the label changes, without fixing the Kazakh wording here.
    const QString russian = f.item(QStringLiteral("signInButton"))->property("text").toString();
    QVERIFY(f.tap(QStringLiteral("language.kk")));
    QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(u'\n')));
    QTRY_COMPARE(f.controller->language().code(), QStringLiteral("kk"));
    QTRY_COMPARE(f.item(QStringLiteral("languageSwitch"))->property("selected").toString(), QStringLiteral("kk"));
    QTRY_VERIFY(f.item(QStringLiteral("signInButton"))->property("text").toString() != russian);
    // Switching back shows that the choice works in both directions, not just away from the
    // starting language.
    QVERIFY(f.tap(QStringLiteral("language.ru")));
    QTRY_COMPARE(f.controller->language().code(), QStringLiteral("ru"));
    QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(u'\n')));
}

void TestBindScreen::wrongPasswordUnderTheField()
{
    ScreenFixture f;
    QVERIFY(f.waitShown(QStringLiteral("phoneField")));
    QVERIFY(f.type(QStringLiteral("phoneField"), f.server->adminPhone()));
    // The phone is a real account's, so the refusal comes from the password alone; the message
    // still names both number and password.
    QVERIFY(f.type(QStringLiteral("passwordField"), QStringLiteral("not-the-password")));
    QVERIFY(f.tap(QStringLiteral("signInButton")));
    QVERIFY(f.waitShown(QStringLiteral("passwordFieldError")));
    QCOMPARE(f.item(QStringLiteral("passwordFieldError"))->property("text").toString(),
             QStringLiteral("Неверный номер или пароль"));
}

// Windows, key events and the clipboard need a GUI application. The moc include below is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestBindScreen)
#include "tst_bind_screen.moc"
