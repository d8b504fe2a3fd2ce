pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Sheets

// Who is on the line: a chip per cook with a leave button, or why nobody is shown.
Flickable {
    id: root
    required property ScreenMenuModel bar
    required property QtObject sheets
    height: Math.max(48, row.implicitHeight)
    contentWidth: row.implicitWidth
    contentHeight: height
    clip: true
    interactive: contentWidth > width
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds

    Row {
        id: row
        spacing: KelmarTokens.spaceMPlus
        KelmarText {
            objectName: "staffStale"
            visible: root.bar.staffStale
            anchors.verticalCenter: parent.verticalCenter
            text: root.bar.staffStaleText
            size: KelmarTokens.textBody
            wrapMode: Text.NoWrap
        }
        KelmarText {
            objectName: "nobodyOnLine"
            visible: root.bar.nobodyText.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(200, root.width)
            text: root.bar.nobodyText
            size: KelmarTokens.textControl
            color: KelmarStyle.warningInk
        }
        KelmarText {
            objectName: "staffLabel"
            visible: root.bar.staff.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: root.bar.staffLabel
            size: KelmarTokens.textBody
            wrapMode: Text.NoWrap
        }
        Repeater {
            model: root.bar.staff
            delegate: Rectangle {
                id: chip
                required property var modelData
                objectName: modelData.key
                height: 48
                radius: KelmarTokens.radiusPillLarge
                width: chipRow.implicitWidth + 20
                color: KelmarStyle.neutralTint
                Row {
                    id: chipRow
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: KelmarTokens.spaceXs
                    KelmarText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.modelData.shortName
                        size: KelmarTokens.textControl
                        font.weight: Font.DemiBold
                        wrapMode: Text.NoWrap
                    }
                    KelmarPressable {
                        objectName: "leave-" + chip.modelData.userId
                        width: 44
                        height: 44
                        radius: KelmarTokens.radiusPill
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: root.bar.leaveText
                        ToolTip.visible: hovered
                        ToolTip.text: root.bar.leaveText
                        onActivated: {
                            const userId = chip.modelData.userId
                            root.sheets.confirm(root.bar.confirmation("leave", userId), () => root.bar.signOut(userId))
                        }
                        KelmarIcon {
                            anchors.centerIn: parent
                            name: "logout"
                            size: 22
                        }
                    }
                }
            }
        }
    }
}
