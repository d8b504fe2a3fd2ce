import QtQuick
import Kelmar.Controls

// A tile of a choice (a branch, a screen's role, a network): its text, marked when chosen.
KelmarPressable {
    id: root
    property string text
    property bool chosen: false
    // A network's tile leads with its mark.
    property bool showMark: false
    property string markName
    property var markLogo
    width: parent ? parent.width : 300
    implicitHeight: 64
    radius: KelmarTokens.radiusControl
    Accessible.name: text
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.chosen ? KelmarStyle.brandTint : KelmarStyle.surface
        border.width: root.chosen ? 2 : 1
        border.color: root.chosen ? KelmarStyle.action : KelmarStyle.controlBorder
        opacity: root.enabled ? 1 : 0.6
    }
    Row {
        x: 16
        spacing: KelmarTokens.spaceL
        anchors.verticalCenter: parent.verticalCenter
        NetworkMark {
            id: mark
            visible: root.showMark
            name: root.markName
            logo: root.markLogo
        }
        KelmarText {
            anchors.verticalCenter: parent.verticalCenter
            width: root.width - 80 - (mark.visible ? mark.width + 12 : 0)
            elide: Text.ElideRight
            text: root.text
            size: KelmarTokens.textControl
            font.weight: Font.DemiBold
        }
    }
    KelmarIcon {
        visible: root.chosen
        anchors.right: parent.right
        anchors.rightMargin: KelmarTokens.spaceXl
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        color: KelmarStyle.ink
        size: 20
    }
}
