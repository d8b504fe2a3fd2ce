import QtQuick
import Kelmar.Controls

// One reason to choose: the brand pair and a 2-wide border when chosen.
KelmarPressable {
    id: tile
    property string text
    property bool selected: false
    radius: KelmarTokens.radiusControl
    height: Math.max(60, label.implicitHeight + 20)
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Rectangle {
        anchors.fill: parent
        radius: KelmarTokens.radiusControl
        color: tile.selected ? KelmarStyle.brandTint : KelmarStyle.surface
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? KelmarStyle.brandBorder : KelmarStyle.outline
    }
    KelmarText {
        id: label
        x: 12
        width: tile.width - 24
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: tile.text
        size: KelmarTokens.textEmphasis
        font.weight: Font.DemiBold
        color: tile.selected ? KelmarStyle.brandInk : KelmarStyle.ink
    }
}
