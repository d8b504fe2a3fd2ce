import QtQuick
import Kelmar.Controls

// A small tag in a status pair: "attention", "info", "problem", "neutral", "success".
Rectangle {
    id: tag
    property string text
    property string kind: "neutral"
    readonly property color ink: kind === "attention" ? KelmarStyle.warningInk
                                 : kind === "info" ? KelmarStyle.infoInk
                                 : kind === "problem" ? KelmarStyle.dangerInk
                                 : kind === "success" ? KelmarStyle.brandInk
                                 : KelmarStyle.neutralInk
    radius: KelmarTokens.radiusTag
    color: kind === "attention" ? KelmarStyle.warningTint
           : kind === "info" ? KelmarStyle.infoTint
           : kind === "problem" ? KelmarStyle.dangerTint
           : kind === "success" ? KelmarStyle.brandTint
           : KelmarStyle.neutralTint
    width: label.implicitWidth + 20
    height: label.implicitHeight + 10
    KelmarText {
        id: label
        anchors.centerIn: parent
        text: tag.text
        size: KelmarTokens.textBody
        font.weight: tag.kind === "neutral" ? Font.Medium : Font.DemiBold
        color: tag.ink
        wrapMode: Text.NoWrap
    }
}
