import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// A network's mark, 40 points high: its logo when the logo's bytes are an image, else the first
// letter of its name on a rounded square in the brand colour.
Item {
    id: root
    property var logo
    property string name
    readonly property bool hasImage: networkLogo.hasImage
    objectName: "networkMark"
    height: 40
    width: hasImage ? networkLogo.width : 40

    NetworkLogo {
        id: networkLogo
        visible: root.hasImage
        bytes: root.logo
        name: root.name
        size: 40
    }
    Rectangle {
        visible: !root.hasImage
        anchors.fill: parent
        radius: KelmarTokens.radiusMark
        color: KelmarStyle.action
        KelmarText {
            objectName: "networkInitial"
            anchors.centerIn: parent
            text: networkLogo.initial
            color: KelmarStyle.onAction
            size: KelmarTokens.textItem
            font.weight: Font.Bold
        }
    }
}
