// The program window's place: fitted to the work area of its monitor, kept between starts (its
// place, size and maximised state), full screen with the kiosk setting.
#include "app/ui/shell/window_place.h"

#include <QGuiApplication>
#include <QMap>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <memory>

// Runs the window placement code in two ways. The pure functions for fitting a rectangle and
// decoding a stored text get tables of values. The placement object gets real windows on the
// primary screen, with an in-memory map in place of the settings. A test that spans several starts
// builds a new window and placement over the same map, so what one start writes is what the next
// one reads. The metatype declaration lets a place be a column of a data table.
Q_DECLARE_METATYPE(KdsWindowPlace)

namespace {

// The settings store of one run.
struct Store
{
    QMap<QString, QString> values;

    // The returned function captures this, so the store has to stay at its address and outlive the
    // placement using it. The tests therefore declare the store first.
    KdsWindowPlacement::ReadFn read()
    {
        return [this](const QString &key) -> std::optional<QString> {
            // A missing key comes back as nullopt, which keeps "never stored" apart from a stored
            // empty text.
            if (!values.contains(key))
                return std::nullopt;
            return values.value(key);
        };
    }
    KdsWindowPlacement::WriteFn write()
    {
        // A value of nullopt erases the key, so a later read finds nothing again.
        return [this](const QString &key, const std::optional<QString> &value) {
            if (value)
                values.insert(key, *value);
            else
                values.remove(key);
        };
    }
};

std::unique_ptr<QQuickWindow> window()
{
    auto w = std::make_unique<QQuickWindow>();
    // This minimum has to stay below the 400 x 300 frame of the kiosk test and below half the work
    // area. A larger one would make the fit enlarge those places and break the exact comparisons.
    w->setMinimumSize({240, 200});
    w->resize(1280, 720);
    return w;
}

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

// Qt Test runs the private slots and pairs a test with its table by name: fit_data() fills the
// rows for fit(). Rename such a pair together.
class TestWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void fit_data()
    {
        QTest::addColumn<KdsWindowPlace>("wanted");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QMargins>("margins");
        QTest::addColumn<KdsWindowPlace>("fitted");
        const QRect fullHd(0, 0, 1920, 1040);
        const QRect small(0, 0, 1280, 680);
        const QRect second(1920, 0, 1280, 1024);
        const KdsWindowPlace first = KdsWindowPlace::first();
        QTest::newRow("the first start on 1920 x 1080 stands as it did")
            << first << QList<QRect>{fullHd} << QMargins() << first;
        QTest::newRow("the first start on 1280 x 720 takes the work area and no more")
            << first << QList<QRect>{small} << QMargins() << KdsWindowPlace{small, false};
        QTest::newRow("with a frame too")
            << first << QList<QRect>{small} << QMargins(8, 31, 8, 8) << KdsWindowPlace{small, false};
        QTest::newRow("a kept place on the second monitor stays there")
            << KdsWindowPlace{QRect(2000, 100, 800, 600), false} << QList<QRect>{fullHd, second} << QMargins()
            << KdsWindowPlace{QRect(2000, 100, 800, 600), false};
        // The width of 800 is kept and x is pulled back to 1920 - 800 = 1120, while y = 100
        // already fits.
        QTest::newRow("the monitor is gone: on the primary one")
            << KdsWindowPlace{QRect(3500, 100, 800, 600), false} << QList<QRect>{fullHd} << QMargins()
            << KdsWindowPlace{QRect(1120, 100, 800, 600), false};
        // Both axes move and the size stays: 1920 - 800 = 1120 and 1040 - 600 = 440.
        QTest::newRow("half off the edge: moved inside")
            << KdsWindowPlace{QRect(1500, 900, 800, 600), false} << QList<QRect>{fullHd} << QMargins()
            << KdsWindowPlace{QRect(1120, 440, 800, 600), false};
        QTest::newRow("larger than the work area: the work area")
            << KdsWindowPlace{QRect(-20, -20, 2560, 1440), false} << QList<QRect>{fullHd} << QMargins()
            << KdsWindowPlace{fullHd, false};
        // The minimum is for the content, so the frame is added to it: 8 + 480 + 8 = 496 wide and
        // 31 + 600 + 8 = 639 high.
        QTest::newRow("smaller than the minimum: the minimum with its frame")
            << KdsWindowPlace{QRect(100, 100, 200, 200), false} << QList<QRect>{fullHd} << QMargins(8, 31, 8, 8)
            << KdsWindowPlace{QRect(100, 100, 496, 639), false};
        QTest::newRow("maximised stays maximised")
            << KdsWindowPlace{QRect(100, 100, 800, 600), true} << QList<QRect>{fullHd} << QMargins()
            << KdsWindowPlace{QRect(100, 100, 800, 600), true};
        // The work area wins over the minimum: 560 high is returned although 600 is asked for.
        QTest::newRow("a work area under the minimum: the work area")
            << first << QList<QRect>{QRect(0, 0, 800, 560)} << QMargins()
            << KdsWindowPlace{QRect(0, 0, 800, 560), false};
    }

    void fit()
    {
        QFETCH(KdsWindowPlace, wanted);
        QFETCH(QList<QRect>, areas);
        QFETCH(QMargins, margins);
        QFETCH(KdsWindowPlace, fitted);
        const KdsWindowPlace got = kdsFitWindow(wanted, areas, {480, 600}, margins);
        // Compared field by field, so a failure tells whether the rectangle or the flag is wrong.
        QCOMPARE(got.frame, fitted.frame);
        QCOMPARE(got.maximized, fitted.maximized);
    }

    void storedText_data()
    {
        // The text is x, y, width, height and a maximised flag of 0 or 1. A negative x is valid,
        // but a zero width is not.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("normal") << "10,20,1280,720,0" << true;
        QTest::newRow("maximised, on a monitor to the left") << "-1910,0,800,600,1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too few") << "10,20,1280" << false;
        QTest::newRow("words") << "a,b,c,d,0" << false;
        QTest::newRow("no width") << "0,0,0,10,0" << false;
        QTest::newRow("a flag of 2") << "0,0,10,10,2" << false;
        QTest::newRow("far away") << "0,0,200000,10,0" << false;
    }

    void storedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<KdsWindowPlace> place = KdsWindowPlace::decode(text);
        QCOMPARE(place.has_value(), valid);
        // A valid text has to survive the round trip unchanged, character for character.
        if (place)
            QCOMPARE(place->encode(), text);
    }

    // The first start: where the window always opened, fitted to the work area; and it is kept.
    void firstStartIsKept()
    {
        Store store;
        auto w = window();
        {
            KdsWindowPlacement placement(*w, store.read(), store.write());
            placement.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // The expected place is worked out after the window is exposed, because the frame
            // margins are not reliable before that.
            const KdsWindowPlace expected = kdsFitWindow(KdsWindowPlace::first(), {workArea()}, w->minimumSize(),
                                                         w->frameMargins());
            QCOMPARE(w->frameGeometry(), expected.frame);
            QVERIFY(workArea().contains(w->frameGeometry()));
        }
        // There is no wait here, so the place has to be in the store by the time the placement is
        // gone. The extra parentheses stop the macro from splitting its arguments at the comma
        // inside the braces.
        QCOMPARE(store.values.value(KdsWindowPlacement::placeKey), (KdsWindowPlace{w->frameGeometry(), false}.encode()));
    }

    // A size and place the user gave it, and the maximised state, are the next start's.
    void placeAndStateAreKept()
    {
        Store store;
        const QRect area = workArea();
        const QRect given(area.x() + 30, area.y() + 20, area.width() / 2, area.height() / 2);
        {
            auto w = window();
            KdsWindowPlacement placement(*w, store.read(), store.write());
            placement.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // setGeometry() takes the content without the frame, while the stored place includes
            // it. With margins of 8, 31, 8 and 8, a frame of 800 x 600 needs a content of 784 x
            // 561.
            w->setGeometry(given.marginsRemoved(w->frameMargins()));
            // Stored half a second after it settles.
            QTRY_COMPARE(store.values.value(KdsWindowPlacement::placeKey), (KdsWindowPlace{given, false}.encode()));
        }
        {
            auto w = window();
            KdsWindowPlacement placement(*w, store.read(), store.write());
            placement.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QCOMPARE(w->frameGeometry(), given);
            w->showMaximized();
            // The window system may apply the state later, so it is polled before the scope ends
            // and the placement goes.
            QTRY_VERIFY(w->windowStates().testFlag(Qt::WindowMaximized));
        }
        // Maximised over the monitor, with the normal place kept for when it is restored.
        QCOMPARE(store.values.value(KdsWindowPlacement::placeKey), (KdsWindowPlace{given, true}.encode()));
        auto w = window();
        KdsWindowPlacement placement(*w, store.read(), store.write());
        placement.show();
        QTRY_VERIFY(w->windowStates().testFlag(Qt::WindowMaximized));
        QCOMPARE(placement.place(), (KdsWindowPlace{given, true}));
    }

    // A stored place larger than the monitor now (another monitor, a lower resolution) is fitted.
    void storedPlaceIsFitted()
    {
        Store store;
        const QRect area = workArea();
        // Too large in both directions and shifted as well: on a work area of 1920 x 1040 this is
        // 2320 x 1340 at an offset of 200, 100. Only the whole work area can come out.
        store.values.insert(KdsWindowPlacement::placeKey,
                            KdsWindowPlace{QRect(area.x() + 200, area.y() + 100, area.width() + 400, area.height() + 300),
                                           false}.encode());
        auto w = window();
        KdsWindowPlacement placement(*w, store.read(), store.write());
        placement.show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->frameGeometry(), area);
    }

    // The kiosk setting: full screen on its monitor, the place kept as it was.
    void kioskIsFullScreen_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("kiosk");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << true;
        // Spaces around the word and its upper case letter must not matter.
        QTest::newRow("On") << " On " << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("other") << "maybe" << false;
    }

    void kioskIsFullScreen()
    {
        QFETCH(QString, setting);
        QFETCH(bool, kiosk);
        Store store;
        const QString kept = KdsWindowPlace{QRect(workArea().topLeft() + QPoint(10, 10), QSize(400, 300)), false}.encode();
        store.values.insert(KdsWindowPlacement::placeKey, kept);
        store.values.insert(KdsWindowPlacement::kioskKey, setting);
        {
            auto w = window();
            KdsWindowPlacement placement(*w, store.read(), store.write());
            // The setting is already known before show() is called.
            QCOMPARE(placement.kiosk(), kiosk);
            placement.show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QTRY_COMPARE(w->windowStates().testFlag(Qt::WindowFullScreen), kiosk);
            // Longer than the half second after which a settled place is stored, so a full screen
            // rectangle written by mistake would show up in the check below.
            QTest::qWait(600);
        }
        // Checked after the placement is gone, which covers a write at its end too. The rows
        // without kiosk also expect the same text, as the kept place already fits.
        QCOMPARE(store.values.value(KdsWindowPlacement::placeKey), kept);
    }
};

// Supplies main() with the application object that the windows and screens need. The moc include
// after it is required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
