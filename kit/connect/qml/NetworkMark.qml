import QtQuick
import Kelmar.Controls

// A network's mark without its logo: the first letter of its name on a rounded square.
Rectangle {
    property string initial
    width: 40
    height: 40
    radius: 11.2
    color: KelmarStyle.action
    KelmarText {
        anchors.centerIn: parent
        text: parent.initial
        color: KelmarStyle.onAction
        size: 20
        font.weight: Font.Bold
    }
}
