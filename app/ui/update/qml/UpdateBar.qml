import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Update

// The slim bar at the top that offers a downloaded update or tells that updating failed.
Rectangle {
    id: root
    required property UpdateView view
    objectName: "updateBar"
    readonly property bool shown: view.barShown
    readonly property bool wide: width >= 520 * KelmarStyle.textScale
    readonly property real implicitRoom: content.implicitHeight + 16
    visible: shown
    height: shown ? implicitRoom : 0
    color: KelmarStyle.surface
    Accessible.role: Accessible.AlertMessage
    Accessible.name: view.barText

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: KelmarStyle.line }

    Column {
        id: content
        x: 16
        y: 8
        width: root.width - 32
        spacing: KelmarTokens.spaceS
        Flow {
            width: parent.width
            spacing: KelmarTokens.spaceL
            layoutDirection: Qt.LeftToRight
            Row {
                id: message
                spacing: KelmarTokens.spaceM
                width: root.wide ? implicitWidth : parent.width
                KelmarIcon { name: "refresh"; color: KelmarStyle.ink; size: 18; anchors.verticalCenter: parent.verticalCenter }
                KelmarText {
                    objectName: "updateBarText"
                    text: root.view.barText
                    color: KelmarStyle.ink
                    size: KelmarTokens.textSmall
                    font.weight: Font.DemiBold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Item {
                width: root.wide ? Math.max(0, parent.width - message.width - buttons.width - 24) : Math.max(0, parent.width - buttons.width - 12)
                height: 1
            }
            Row {
                id: buttons
                spacing: KelmarTokens.spaceM
                KelmarButton {
                    objectName: "updateBarAction"
                    compact: true
                    visible: root.view.barButton !== ""
                    text: root.view.barButton
                    onActivated: root.view.barAction()
                }
                KelmarButton {
                    objectName: "updateBarLater"
                    compact: true
                    kind: "secondary"
                    visible: root.view.barLater
                    text: root.view.laterText
                    onActivated: root.view.later()
                }
            }
        }
        ProgressBar {
            objectName: "updateBarProgress"
            width: parent.width
            height: 3
            visible: root.view.barBusy
            indeterminate: true
        }
    }
}
