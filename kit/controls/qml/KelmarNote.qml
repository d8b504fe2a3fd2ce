import QtQuick
import Kelmar.Controls

// A full-width note on the page colour.
Rectangle {
    property alias text: label.text
    implicitHeight: label.implicitHeight + 24
    radius: KelmarTokens.radiusField
    color: KelmarStyle.page
    KelmarText {
        id: label
        anchors.fill: parent
        anchors.margins: KelmarTokens.spaceL
        size: KelmarTokens.textSmall
        color: KelmarStyle.inkSecondary
        verticalAlignment: Text.AlignVCenter
    }
}
