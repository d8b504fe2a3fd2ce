import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// A count on the comment tint: 18 extra bold, at least minSize square.
Rectangle {
    id: plaque
    property int count
    property real minSize: 30
    radius: KelmarTokens.radiusTag
    color: KdsTheme.commentTint
    width: Math.max(minSize, label.implicitWidth + 12)
    height: Math.max(minSize, label.implicitHeight)
    KelmarText {
        id: label
        anchors.centerIn: parent
        text: plaque.count
        size: KelmarTokens.textLead
        font.weight: Font.ExtraBold
        color: KdsTheme.ink
        wrapMode: Text.NoWrap
    }
}
