import QtQuick
import Kelmar.Controls

// A full-width box in a status pair's tint: "attention", "info", "problem", "neutral", "success".
Rectangle {
    id: root
    property string kind: "info"
    property string title
    property string body
    property string text
    readonly property color ink: kind === "attention" ? KelmarStyle.warningInk
                                 : kind === "problem" ? KelmarStyle.dangerInk
                                 : kind === "neutral" ? KelmarStyle.neutralInk
                                 : kind === "success" ? KelmarStyle.brandInk
                                 : KelmarStyle.infoInk
    readonly property color tint: kind === "attention" ? KelmarStyle.warningTint
                                  : kind === "problem" ? KelmarStyle.dangerTint
                                  : kind === "neutral" ? KelmarStyle.neutralTint
                                  : kind === "success" ? KelmarStyle.brandTint
                                  : KelmarStyle.infoTint
    property real textSize: KelmarTokens.textSmall
    radius: KelmarTokens.radiusCard
    color: tint
    implicitHeight: column.implicitHeight + 28
    Column {
        id: column
        x: 16
        y: 14
        width: root.width - 32
        spacing: KelmarTokens.spaceXs
        KelmarText {
            width: parent.width
            visible: root.title.length > 0
            text: root.title
            size: KelmarTokens.textFine
            font.weight: Font.DemiBold
            color: root.ink
        }
        KelmarText {
            width: parent.width
            visible: root.body.length > 0
            text: root.body
            size: KelmarTokens.textEmphasis
            font.weight: Font.Bold
            color: KelmarStyle.neutralInk
        }
        KelmarText {
            width: parent.width
            visible: root.text.length > 0
            text: root.text
            size: root.textSize
            color: root.ink
        }
    }
}
