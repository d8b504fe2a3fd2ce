import QtQuick
import Kelmar.Controls

// A full-width note on the page colour.
Rectangle {
    property alias text: label.text
    implicitHeight: label.implicitHeight + 24
    radius: 12
    color: KelmarStyle.page
    KelmarText {
        id: label
        anchors.fill: parent
        anchors.margins: 12
        size: 14
        color: KelmarStyle.inkSecondary
        verticalAlignment: Text.AlignVCenter
    }
}
