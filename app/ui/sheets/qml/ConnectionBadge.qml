import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// The connection badge: the dot, the screen's title and, when something is wrong, what. On one
// line where there is room; otherwise the title in full on the first line and the connection text
// on the second, each cut only when it does not fit the badge on its own.
Rectangle {
    id: root
    required property TopBarModel bar
    property bool showTitle: true
    property bool showStatus: true
    property real maximumWidth: 10000
    readonly property bool statusShown: showStatus && bar.connectionText.length > 0
    readonly property real textRoom: Math.max(0, width - 14 - 12 - 10 - 14)
    // The natural widths, measured apart from the shown (and possibly cut) texts.
    readonly property real titleWidth: Math.ceil(titleMetrics.advanceWidth)
    readonly property real statusWidth: Math.ceil(statusMetrics.advanceWidth)
    readonly property real oneLine: (showTitle ? titleWidth : 0)
                                    + (statusShown ? statusWidth + (showTitle ? Math.ceil(separatorMetrics.advanceWidth) : 0) : 0)
    // The title and the connection text stand on two lines.
    readonly property bool twoLines: showTitle && statusShown && oneLine > textRoom + 0.5
    objectName: "connection"
    color: KdsTheme.card
    radius: KelmarTokens.radiusControl
    clip: true
    implicitWidth: Math.min(maximumWidth, 14 + 12 + 10 + oneLine + 14)
    implicitHeight: Math.max(52, texts.height + 16)
    height: implicitHeight

    TextMetrics {
        id: titleMetrics
        font: titleText.font
        text: root.bar.title
    }
    TextMetrics {
        id: statusMetrics
        font: statusText.font
        text: root.bar.connectionText
    }
    TextMetrics {
        id: separatorMetrics
        font: separator.font
        text: separator.text
    }
    Rectangle {
        id: dot
        objectName: root.bar.dotOnline ? "dotOnline" : "dotOffline"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: KelmarTokens.radiusDot
        color: root.bar.dotOnline ? KdsTheme.onlineDot : KdsTheme.offlineDot
    }
    Item {
        id: texts
        anchors.left: dot.right
        anchors.leftMargin: KelmarTokens.spaceMPlus
        anchors.verticalCenter: parent.verticalCenter
        width: root.textRoom
        height: root.twoLines ? titleText.height + statusText.height
                              : Math.max(root.showTitle ? titleText.height : 0, root.statusShown ? statusText.height : 0)
        KelmarText {
            id: titleText
            objectName: "connectionTitle"
            visible: root.showTitle
            width: Math.min(root.titleWidth, root.textRoom)
            text: root.bar.title
            size: KelmarTokens.textLead
            font.weight: Font.Bold
            color: KdsTheme.ink
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        KelmarText {
            id: separator
            visible: root.showTitle && root.statusShown && !root.twoLines
            anchors.left: titleText.right
            anchors.baseline: titleText.baseline
            text: " · "
            size: KelmarTokens.textLabel
            font.weight: Font.DemiBold
            color: KdsTheme.warnInk
            wrapMode: Text.NoWrap
        }
        KelmarText {
            id: statusText
            objectName: "connectionText"
            visible: root.statusShown
            x: !root.showTitle || root.twoLines ? 0 : titleText.width + separatorMetrics.advanceWidth
            y: root.twoLines ? titleText.height : (root.showTitle ? titleText.baselineOffset - baselineOffset : 0)
            width: Math.max(0, Math.min(root.statusWidth, root.textRoom - x))
            text: root.bar.connectionText
            size: KelmarTokens.textLabel
            font.weight: Font.DemiBold
            color: KdsTheme.warnInk
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
    }
}
