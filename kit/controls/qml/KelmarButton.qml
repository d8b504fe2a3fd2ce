import QtQuick
import Kelmar.Controls

// The kit's button: main (filled), secondary (outlined), danger (red) or row; with an optional
// icon; disabled while it has no action (enabled false).
KelmarPressable {
    id: root
    property string text
    property string icon
    // "main", "secondary", "danger", "row"
    property string kind: "main"
    property bool compact: false
    property bool fullWidth: false
    property real labelSize: compact ? KelmarTokens.textSmall : KelmarTokens.textLabel
    property int labelWeight: kind === "row" ? Font.Bold : Font.DemiBold
    property real minWidth: compact ? 48 : 64
    property real minHeight: compact ? 40 : 54
    property real iconSize: compact ? 18 : 20

    readonly property color fill: !enabled ? (kind === "secondary" ? KelmarStyle.surface : KelmarStyle.disabledFill)
                                  : kind === "main" ? KelmarStyle.action
                                  : kind === "danger" ? KelmarStyle.dangerButton
                                  : kind === "row" ? KelmarStyle.ink
                                  : KelmarStyle.surface
    readonly property color ink: !enabled ? (kind === "secondary" ? KelmarStyle.inkMuted : KelmarStyle.disabledInk)
                                 : kind === "main" ? KelmarStyle.onAction
                                 : kind === "danger" ? "white"
                                 : kind === "row" ? KelmarStyle.surface
                                 : KelmarStyle.ink

    radius: KelmarTokens.radiusControl
    implicitWidth: Math.max(minWidth, content.implicitWidth + (compact ? 28 : 40))
    implicitHeight: Math.max(minHeight, content.implicitHeight + 16)
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fill
        border.width: root.kind === "secondary" ? 1 : 0
        border.color: KelmarStyle.outline
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: KelmarTokens.spaceM
        width: Math.min(implicitWidth, root.width - 16)
        KelmarIcon {
            visible: root.icon.length > 0
            name: root.icon
            color: root.ink
            size: root.iconSize
            anchors.verticalCenter: parent.verticalCenter
        }
        KelmarText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            size: root.labelSize
            font.weight: root.labelWeight
            color: root.ink
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            width: Math.min(implicitWidth, root.width - 16 - (root.icon.length > 0 ? root.iconSize + 8 : 0))
        }
    }
}
