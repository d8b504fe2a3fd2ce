import QtQuick
import QtQuick.Controls
import Kelmar.Controls

// A round close button; its label is its tooltip and its accessible name.
KelmarPressable {
    id: root
    property string label
    width: 48
    height: 48
    radius: KelmarTokens.radiusPillLarge
    Accessible.name: label
    Rectangle {
        anchors.fill: parent
        radius: width / KelmarTokens.radiusHair
        color: KelmarStyle.page
    }
    KelmarIcon {
        anchors.centerIn: parent
        name: "close"
        size: 22
        color: KelmarStyle.ink
    }
    ToolTip.visible: hovered && label.length > 0
    ToolTip.text: label
    ToolTip.delay: 600
}
