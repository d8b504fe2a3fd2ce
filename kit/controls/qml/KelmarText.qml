import QtQuick
import Kelmar.Controls

// Text of the kit: plain text only (never read as markup), sized by the page's text scale.
Text {
    property real size: KelmarTokens.textBody
    font.pixelSize: Math.max(1, Math.round(size * KelmarStyle.textScale))
    font.family: KelmarStyle.fontFamily
    color: KelmarStyle.ink
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
}
