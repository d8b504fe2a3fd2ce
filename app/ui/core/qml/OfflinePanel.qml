import QtQuick
import Kelmar.Controls

// No connection on a narrow screen: the panel under the bar says since when and what waits.
Item {
    id: root
    property string text
    objectName: "offlinePanel"
    implicitHeight: visible ? box.height + 8 : 0
    height: implicitHeight
    Rectangle {
        id: box
        x: 16
        y: 8
        width: root.width - 32
        height: row.implicitHeight + 20
        radius: KelmarTokens.radiusField
        color: KelmarStyle.warningTint
        Row {
            id: row
            x: 14
            y: 10
            width: parent.width - 28
            spacing: KelmarTokens.spaceMPlus
            KelmarIcon {
                name: "networkOff"
                size: 20
                color: KelmarStyle.warningInk
            }
            KelmarText {
                objectName: "offlinePanelText"
                width: parent.width - 30
                text: root.text
                size: KelmarTokens.textBody
                font.weight: Font.DemiBold
                color: KelmarStyle.warningInk
            }
        }
    }
}
