import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core

// The one message of a failed action: at the bottom, in the error colours, for 6 seconds; a new
// message replaces the shown one at once.
Rectangle {
    id: bar
    required property KdsScreen screen
    objectName: "snackBar"
    parent: Overlay.overlay ? Overlay.overlay : null
    z: 1000
    visible: screen.snackText.length > 0
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: KelmarTokens.space3xl
    width: Math.min(label.implicitWidth + 48, (parent ? parent.width : 800) - 48)
    height: label.implicitHeight + 32
    radius: KelmarTokens.radiusControl
    color: screen.snackError ? KelmarStyle.error : KdsTheme.ink

    KelmarText {
        id: label
        objectName: "snackText"
        x: 24
        y: 16
        width: bar.width - 48
        text: bar.screen.snackText
        size: KelmarTokens.textItem
        color: bar.screen.snackError ? KelmarStyle.onError : KdsTheme.card
    }
    MouseArea {
        anchors.fill: parent
        onClicked: bar.screen.hideSnack()
    }
}
