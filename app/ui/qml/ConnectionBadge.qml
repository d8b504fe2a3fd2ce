import QtQuick
import Kelmar.Controls
import Kds.Ui

// The connection badge: the dot, the screen's title and, when something is wrong, what.
Rectangle {
    id: root
    required property TopBarModel bar
    property bool showTitle: true
    property bool showStatus: true
    property real maximumWidth: 10000
    readonly property bool statusShown: showStatus && bar.connectionText.length > 0
    objectName: "connection"
    color: KdsTheme.card
    radius: 14
    clip: true
    implicitWidth: Math.min(maximumWidth, 14 + 12 + 10 + titleText.implicitWidth + (statusShown ? statusText.implicitWidth : 0) + 14)
    implicitHeight: Math.max(52, Math.max(titleText.implicitHeight, statusText.implicitHeight) + 16)
    height: implicitHeight

    Rectangle {
        id: dot
        objectName: root.bar.dotOnline ? "dotOnline" : "dotOffline"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: 6
        color: root.bar.dotOnline ? KdsTheme.onlineDot : KdsTheme.offlineDot
    }
    KelmarText {
        id: titleText
        objectName: "connectionTitle"
        visible: root.showTitle
        anchors.left: dot.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, Math.min(implicitWidth, root.width - 50 - (root.statusShown ? Math.min(statusText.implicitWidth, root.width / 2) : 0)))
        text: root.bar.title
        size: 18
        font.weight: Font.Bold
        color: KdsTheme.ink
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
    KelmarText {
        id: statusText
        objectName: "connectionText"
        visible: root.statusShown
        anchors.left: root.showTitle ? titleText.right : dot.right
        anchors.leftMargin: root.showTitle ? 0 : 10
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.baseline: titleText.baseline
        text: (root.showTitle ? " · " : "") + root.bar.connectionText
        size: 15
        font.weight: Font.DemiBold
        color: KdsTheme.warnInk
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
}
