import QtQuick
import Kelmar.Controls

// An outlined button at least 56 high: an 18-point icon and a one-line label that shrinks to fit;
// in the danger ink when dangerous.
KelmarPressable {
    id: root
    property string text
    property string icon
    property bool danger: false
    readonly property color ink: !enabled ? KelmarStyle.inkMuted : danger ? KelmarStyle.dangerInk : KelmarStyle.ink
    radius: KelmarTokens.radiusControl
    implicitHeight: 56
    implicitWidth: row.implicitWidth + 16
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: KelmarTokens.radiusControl
        color: "transparent"
        border.width: 1
        border.color: root.ink
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: KelmarTokens.spaceXs
        width: Math.min(implicitWidth, root.width - 16)
        KelmarIcon {
            visible: root.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 18
            color: root.ink
        }
        KelmarText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.width - 16 - (root.icon.length > 0 ? 22 : 0))
            height: 40
            text: root.text
            size: KelmarTokens.textLead
            font.weight: Font.DemiBold
            color: root.ink
            wrapMode: Text.NoWrap
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            verticalAlignment: Text.AlignVCenter
        }
    }
}
