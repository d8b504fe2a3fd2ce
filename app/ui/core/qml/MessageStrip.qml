import QtQuick
import Kelmar.Controls

// The controller's status line in an attention callout.
Item {
    id: root
    property string text
    objectName: "messageStrip"
    implicitHeight: visible ? callout.height + 12 : 0
    height: implicitHeight
    KelmarCallout {
        id: callout
        x: 16
        y: 12
        width: root.width - 32
        height: implicitHeight
        kind: "attention"
        text: root.text
        textSize: KelmarTokens.textBody
    }
}
