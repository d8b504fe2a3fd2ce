// The script driver the end-to-end runs go through: a tap whose item goes away before it comes to
// rest (a sheet sliding out, destroyed once closed) finds the item of the same name shown now.

#include "app/entry/drive_script.h"
#include "task_wait.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

namespace {

// A sheet whose button opens a second sheet with a button of the same name and slides out; the
// first sheet is destroyed when closed. The second sheet's button counts its taps.
const QByteArray twoSheets = R"(
import QtQuick
import QtQuick.Controls
Window {
    id: root
    width: 400; height: 400; visible: true
    property int secondTaps: 0
    Component {
        id: sheetKind
        Popup {
            id: sheet
            property bool second: false
            parent: Overlay.overlay
            width: 200; height: 100; x: 100
            property real slide: 0
            y: 200 + slide
            exit: Transition { NumberAnimation { property: "slide"; from: 0; to: 300; duration: 400 } }
            onClosed: sheet.destroy()
            Button {
                objectName: "go"
                anchors.fill: parent
                text: sheet.second ? "second" : "first"
                onClicked: {
                    if (sheet.second) {
                        root.secondTaps++
                    } else {
                        sheet.close()
                        sheetKind.createObject(root, { second: true }).open()
                    }
                }
            }
        }
    }
    Component.onCompleted: sheetKind.createObject(root).open()
}
)";

} // namespace

class TestDriveScript : public QObject
{
    Q_OBJECT

private slots:
    void tapFollowsTheSheetShownNow()
    {
        QQmlApplicationEngine engine;
        engine.loadData(twoSheets);
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // `wait` is satisfied at once by the first sheet's button, still sliding out; the tap
        // after it must reach the second sheet's.
        DriveScript script(*window, {QStringLiteral("tap go"), QStringLiteral("wait go 5"), QStringLiteral("tap go")});
        waitForTask(script.run(), std::chrono::seconds(30));
        QCOMPARE(window->property("secondTaps").toInt(), 1);
    }

    // A key step reaches the focused control as a key press.
    void keyReachesTheFocus()
    {
        QQmlApplicationEngine engine;
        engine.loadData(R"(
import QtQuick
Window {
    width: 200; height: 200; visible: true
    property string pressed
    Item {
        objectName: "target"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => { parent.Window.window.pressed += event.key === Qt.Key_F3 ? "F3 " : event.key === Qt.Key_5 ? "5 " : "? " }
    }
}
)");
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        DriveScript script(*window, {QStringLiteral("key F3"), QStringLiteral("key 5")});
        waitForTask(script.run(), std::chrono::seconds(30));
        QCOMPARE(window->property("pressed").toString(), QStringLiteral("F3 5 "));
    }
};

QTEST_MAIN(TestDriveScript)
#include "tst_drive_script.moc"
