import QtQuick
import Kelmar.Controls
import Kds.Ui

// The assembly point and the status board: their own screens come with their own work; until
// then the page shows the device's title and the screen menu, so the device can be unpaired.
Rectangle {
    id: root
    required property KdsScreen screen
    color: KdsTheme.page

    TopBarModel {
        id: topBar
        screen: root.screen
    }
    Sheets {
        id: screenSheets
        host: root
        screen: root.screen
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: 10
        spacing: 6
        ConnectionBadge { bar: topBar; showTitle: true; showStatus: true }
        KdsClock { bar: topBar; size: 26 }
        ScreenMenuButton { bar: topBar; sheets: screenSheets }
    }
}
