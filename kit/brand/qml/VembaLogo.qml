import QtQuick
import Kelmar.Controls
import Kelmar.Brand

// The brand mark with its connection light: the lockup (or the wordmark and a caption beneath),
// the dot blinking while syncing. link: 0 online, 1 syncing, 2 offline.
Item {
    id: root
    property real markHeight: 48
    property int link: 0
    property string name
    property string caption
    property string linkText
    property bool dark: KelmarStyle.dark

    implicitWidth: mark.implicitWidth
    implicitHeight: mark.implicitHeight + (caption.length > 0 ? mark.captionHeight : 0)
    Accessible.role: Accessible.Graphic
    Accessible.name: name + ", " + linkText

    VembaMarkItem {
        id: mark
        markHeight: root.markHeight
        dark: root.dark
        wordmarkOnly: root.caption.length > 0
        link: root.link
        width: implicitWidth
        height: implicitHeight
    }
    Rectangle {
        id: dot
        objectName: "vembaDot"
        x: mark.dotCentre.x - mark.dotRadius
        y: mark.dotCentre.y - mark.dotRadius
        width: 2 * mark.dotRadius
        height: width
        radius: width / KelmarTokens.radiusHair
        color: mark.dotColor
        SequentialAnimation on opacity {
            running: mark.blinks && !KelmarStyle.reducedMotion
            loops: Animation.Infinite
            onRunningChanged: if (!running) dot.opacity = 1.0
            NumberAnimation { from: 1.0; to: 0.45; duration: 800; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.45; to: 1.0; duration: 800; easing.type: Easing.InOutQuad }
        }
    }
    Text {
        visible: root.caption.length > 0
        x: mark.captionIndent
        y: mark.implicitHeight + mark.captionBaseline - baselineOffset
        text: root.caption
        textFormat: Text.PlainText
        font.family: KelmarStyle.fontFamily
        font.pixelSize: Math.max(1, Math.round(mark.captionSize))
        font.weight: Font.Medium
        lineHeight: 1.0
        wrapMode: Text.NoWrap
        color: mark.captionColor
    }
}
