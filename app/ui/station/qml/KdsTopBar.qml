import QtQuick
import QtQuick.Layouts
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Station

// The station's bar: the view switch with its counts, the undo button, the connection badge, the
// clock and the settings button.
Rectangle {
    id: root
    required property TopBarModel bar
    required property StationModel station
    required property Sheets sheets
    property bool offlineBelow: false
    color: KdsTheme.page

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: KelmarTokens.space2xl
        anchors.rightMargin: KelmarTokens.space2xl
        spacing: KelmarTokens.spaceL
        ModeSwitch {
            id: modeSwitch
            station: root.station
            texts: root.sheets.screen.texts
            Layout.alignment: Qt.AlignVCenter
            // The switch sizes itself by its width, which the layout does not follow: at least
            // its labels' room, so the longer Kazakh labels are not covered by the undo button.
            Layout.minimumWidth: childrenRect.width + 8
        }
        UndoButton {
            id: undo
            bar: root.bar
            texts: root.sheets.screen.texts
            wide: root.width >= 1000 * KelmarStyle.textScale
            Layout.alignment: Qt.AlignVCenter
        }
        Item { Layout.fillWidth: true }
        ConnectionBadge {
            bar: root.bar
            showTitle: true
            showStatus: !root.offlineBelow
            // The badge gives way first (down to its dot), so the settings button always stays.
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: 40
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
        Row {
            id: clockRow
            spacing: 0
            // 6 from the badge: the clock's own side room makes up the rest.
            Layout.leftMargin: -KelmarTokens.spaceS
            Layout.alignment: Qt.AlignVCenter
            KdsClock {
                bar: root.bar
                visible: KdsLayout.clockFits(root.width, KelmarStyle.textScale)
                size: KelmarTokens.textHeadline
                anchors.verticalCenter: parent.verticalCenter
            }
            ScreenMenuButton {
                sheets: root.sheets
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
