import QtQuick
import Kelmar.Controls

// The keyboard focus ring over a control (its parent): 2 wide in ink, with a line of the surface
// inside it so that it shows on any fill. Shown while `shown`.
Rectangle {
    id: ring
    property bool shown: parent ? parent.activeFocus : false
    objectName: "focusRing"
    anchors.fill: parent
    color: "transparent"
    border.width: 2
    border.color: KelmarStyle.ink
    visible: shown
    z: 11
    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, ring.radius - 2)
        color: "transparent"
        border.width: 1
        border.color: KelmarStyle.surface
    }
}
