import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// The whole-order ready button across the card: outlined in the action colour, 60 high.
Item {
    id: root
    property string text
    signal activated()
    implicitHeight: visible ? 72 : 0
    height: implicitHeight
    KelmarPressable {
        id: button
        objectName: "orderReadyButton"
        x: 8
        y: 8
        width: root.width - 16
        height: 60
        radius: KelmarTokens.radiusField
        Accessible.name: root.text
        onActivated: root.activated()
        Rectangle {
            anchors.fill: parent
            radius: KelmarTokens.radiusField
            color: "transparent"
            border.width: 2
            border.color: KelmarStyle.action
        }
        KelmarText {
            anchors.centerIn: parent
            text: root.text
            size: KelmarTokens.textEmphasis
            font.weight: Font.ExtraBold
            color: KdsTheme.ink
            wrapMode: Text.NoWrap
        }
    }
}
