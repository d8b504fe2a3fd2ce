import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// A block of text on a tint: 16 bold, corners 8, inside its outer margins; hidden when empty.
Item {
    id: block
    property string text
    property color background: KdsTheme.commentTint
    property color ink: KdsTheme.ink
    property real leftMargin: KelmarTokens.spaceLPlus
    property real rightMargin: KelmarTokens.spaceLPlus
    property real topMargin: 0
    property real bottomMargin: KelmarTokens.spaceMPlus

    visible: text.length > 0
    width: parent ? parent.width : implicitWidth
    implicitHeight: visible ? label.implicitHeight + 16 + topMargin + bottomMargin : 0
    height: implicitHeight

    Rectangle {
        x: block.leftMargin
        y: block.topMargin
        width: block.width - block.leftMargin - block.rightMargin
        height: label.implicitHeight + 16
        radius: KelmarTokens.radiusTag
        color: block.background
        KelmarText {
            id: label
            x: 10
            y: 8
            width: parent.width - 20
            text: block.text
            size: KelmarTokens.textBody
            font.weight: Font.Bold
            color: block.ink
        }
    }
}
