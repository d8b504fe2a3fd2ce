pragma ComponentBehavior: Bound

import QtQuick
import Kelmar.Controls
import Kds.Ui.Board

// One column of the board: its title, the highlighted newest number, and the numbers in a grid as
// large as the column allows. Drawn without the user's text scale.
Rectangle {
    id: column
    required property BoardModel board
    property string title
    property string icon
    property color titleColor
    property color numberColor
    property var numbers: []
    property bool hasHighlight: false
    property string highlight
    property bool justReady: false
    property string justText
    property color highlightColor

    radius: KelmarTokens.radiusSheet
    readonly property real innerWidth: width - 56
    readonly property real base: board.base(innerWidth)

    Column {
        id: top
        x: 28
        y: 28
        width: column.innerWidth
        spacing: 0
        Row {
            spacing: KelmarTokens.spaceL
            Item {
                width: column.icon === "dot" ? 18 : 40
                height: titleText.height
                Rectangle {
                    visible: column.icon === "dot"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    radius: KelmarTokens.radiusBadge
                    color: column.titleColor
                }
                KelmarIcon {
                    visible: column.icon !== "dot"
                    anchors.centerIn: parent
                    name: column.icon
                    size: 40
                    color: column.titleColor
                }
            }
            Text {
                id: titleText
                text: column.title
                font.family: KelmarStyle.fontFamily
                font.pixelSize: Math.max(28, Math.min(64, column.base * 0.42))
                font.weight: Font.Bold
                color: column.titleColor
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            objectName: "highlightBox"
            visible: column.hasHighlight
            width: parent.width
            height: visible ? highlightRow.height + 24 : 0
            radius: KelmarTokens.radiusPanel
            color: "#FFFFFF"
            Row {
                id: highlightRow
                x: 28
                y: 12
                width: parent.width - 56
                spacing: KelmarTokens.spaceXl
                Text {
                    id: highlightNumber
                    objectName: "board-" + column.highlight
                    text: column.highlight
                    width: Math.min(implicitWidth, highlightRow.width - (justLabel.visible ? justLabel.width + 16 : 0))
                    font.family: KelmarStyle.fontFamily
                    font.pixelSize: column.base * 1.3
                    font.weight: Font.ExtraBold
                    lineHeight: 1.1
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    color: column.highlightColor
                }
                Text {
                    id: justLabel
                    objectName: "justReady"
                    visible: column.justReady
                    anchors.verticalCenter: highlightNumber.verticalCenter
                    width: Math.min(implicitWidth, highlightRow.width / 2)
                    text: column.justText
                    font.family: KelmarStyle.fontFamily
                    font.pixelSize: Math.max(36, Math.min(64, column.base * 0.4))
                    font.weight: Font.Bold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    color: column.highlightColor
                }
            }
        }
        Item { width: 1; height: column.hasHighlight ? 16 : 0 }
    }
    Item {
        id: area
        objectName: "numbersArea"
        x: 28
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: KelmarTokens.space4xl
        width: column.innerWidth
        clip: true
        readonly property var grid: column.board.grid(column.numbers, width, height, column.base, KelmarStyle.fontFamily)
        Grid {
            columns: area.grid.columns
            columnSpacing: area.grid.size * 0.35
            rowSpacing: area.grid.size * 0.1
            Repeater {
                model: column.numbers
                delegate: Text {
                    required property var modelData
                    objectName: "board-" + modelData
                    width: area.grid.cellWidth
                    height: area.grid.cellHeight
                    text: modelData
                    font.family: KelmarStyle.fontFamily
                    font.pixelSize: Math.floor(area.grid.size)
                    font.weight: Font.Bold
                    color: column.numberColor
                }
            }
        }
    }
}
