import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// Nobody is on the line: how a cook joins it.
Item {
    id: root
    property string text
    objectName: "joinLineStrip"
    implicitHeight: visible ? box.height + 8 + 8 : 0
    height: implicitHeight
    Rectangle {
        id: box
        x: 20
        y: 8
        width: root.width - 40
        height: row.implicitHeight + 20
        radius: KelmarTokens.radiusControl
        color: KdsTheme.warnTint
        Row {
            id: row
            x: 14
            y: 10
            width: parent.width - 28
            spacing: KelmarTokens.spaceMPlus
            KelmarIcon {
                name: "phone"
                size: 22
                color: KdsTheme.warnInk
            }
            KelmarText {
                objectName: "joinLineText"
                width: parent.width - 32
                text: root.text
                size: KelmarTokens.textControl
                font.weight: Font.DemiBold
                color: KdsTheme.warnInk
            }
        }
    }
}
