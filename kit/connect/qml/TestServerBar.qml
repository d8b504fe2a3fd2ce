import QtQuick
import Kelmar.Controls

// The full-width warning at the top of the program while it is connected to a test server.
Rectangle {
    id: root
    property string text
    property bool shown: false
    objectName: "testServerBar"
    // The height the bar takes while shown.
    readonly property real implicitRoom: label.implicitHeight + 16
    visible: shown
    height: shown ? implicitRoom : 0
    color: KelmarStyle.warningTint
    Row {
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: KelmarTokens.spaceM
        KelmarIcon { name: "flask"; color: KelmarStyle.warningInk; size: 18; anchors.verticalCenter: parent.verticalCenter }
        KelmarText { id: label; objectName: "testServerText"; text: root.text; color: KelmarStyle.warningInk; size: KelmarTokens.textSmall; font.weight: Font.DemiBold }
    }
}
