import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// The status word of a dish on a rounded label; with a crossed-out cloud while the tap waits to
// be sent.
Rectangle {
    id: chip
    property string text
    property int tint
    property int ink
    property bool pending: false
    property string pendingLabel
    readonly property color inkColor: KdsTheme.colors[ink]

    radius: KelmarTokens.radiusChip
    color: KdsTheme.colors[tint]
    width: content.implicitWidth + 20
    height: content.implicitHeight + 8
    Row {
        id: content
        x: 10
        y: 4
        spacing: KelmarTokens.spaceS
        KelmarText {
            text: chip.text
            size: KelmarTokens.textLabel
            font.weight: Font.Bold
            color: chip.inkColor
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        KelmarIcon {
            objectName: "pendingCloud"
            visible: chip.pending
            name: "cloudOff"
            size: 16
            color: chip.inkColor
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: chip.pendingLabel
        }
    }
}
