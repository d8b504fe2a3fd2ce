pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// Every dish still to be made, one row each, beside (or, when narrow, under) the totals of equal
// dishes. A tap on a row advances the dish as on a card.
Item {
    id: root
    required property StationModel station
    required property Strings texts
    objectName: "dishesView"
    readonly property real textScale: KelmarStyle.textScale
    readonly property bool narrow: KdsLayout.narrow(width, textScale)

    Rectangle {
        id: totals
        objectName: "totals"
        x: 20
        y: 4
        width: root.narrow ? root.width - 40 : KdsLayout.totalsWidth(root.width)
        height: root.narrow ? Math.min(totalsColumn.implicitHeight + 32, (root.height - 20) * 0.4) : root.height - 20
        radius: KelmarTokens.radiusCard
        color: KdsTheme.card

        Flickable {
            id: totalsScroll
            anchors.fill: parent
            anchors.margins: KelmarTokens.spaceXl
            contentHeight: totalsColumn.implicitHeight
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: KelmarScrollBar {}
            Column {
                id: totalsColumn
                width: totalsScroll.width
                KelmarText {
                    width: parent.width
                    text: root.texts.totalNow()
                    size: KelmarTokens.textItem
                    font.weight: Font.ExtraBold
                    color: KdsTheme.ink
                }
                Item { width: 1; height: 8 }
                KelmarText {
                    objectName: "nothingToCook"
                    visible: totalsRepeater.count === 0
                    width: parent.width
                    text: root.texts.nothingToCook()
                    size: KelmarTokens.textControl
                    color: KdsTheme.inkMuted
                }
                Repeater {
                    id: totalsRepeater
                    model: root.station.totals
                    delegate: Item {
                        id: totalRow
                        required property int index
                        required property int count
                        required property string name
                        required property var lines
                        objectName: "total-" + index
                        width: totalsColumn.width
                        height: Math.max(44, totalText.implicitHeight) + 8 + 1
                        Rectangle {
                            id: countBox
                            objectName: "totalCount"
                            property string text: countLabel.text
                            x: 10
                            y: 4
                            width: Math.max(44, countLabel.implicitWidth + 12)
                            height: 44
                            radius: KelmarTokens.radiusInner
                            color: KdsTheme.ink
                            KelmarText {
                                id: countLabel
                                anchors.centerIn: parent
                                text: totalRow.count
                                size: KelmarTokens.textTitle
                                font.weight: Font.ExtraBold
                                color: KdsTheme.card
                                wrapMode: Text.NoWrap
                            }
                        }
                        Column {
                            id: totalText
                            anchors.left: countBox.right
                            anchors.leftMargin: KelmarTokens.spaceLPlus
                            anchors.right: parent.right
                            anchors.rightMargin: KelmarTokens.spaceMPlus
                            y: 4
                            KelmarText {
                                width: parent.width
                                text: totalRow.name
                                size: KelmarTokens.textItem
                                font.weight: Font.Bold
                                color: KdsTheme.ink
                            }
                            ModifierLines {
                                width: parent.width
                                lines: totalRow.lines
                                size: KelmarTokens.textLabel
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: KdsTheme.divider
                        }
                    }
                }
            }
        }
    }

    Item {
        id: listArea
        x: root.narrow ? 20 : totals.x + totals.width + 16
        y: root.narrow ? totals.y + totals.height + 12 : 4
        width: root.narrow ? root.width - 40 : root.width - x - 20
        height: root.height - y - 16

        KelmarText {
            objectName: "dishesEmpty"
            anchors.centerIn: parent
            visible: list.count === 0
            text: root.texts.queueEmpty()
            size: KelmarTokens.textDisplaySmall
            color: KdsTheme.inkMuted
        }
        ListView {
            id: list
            objectName: "dishRows"
            anchors.fill: parent
            spacing: KelmarTokens.spaceM
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: Math.max(0, height)
            // The arrows move the focus between the rows (the window does), not a current item.
            keyNavigationEnabled: false
            model: root.station.dishRows
            ScrollBar.vertical: KelmarScrollBar {}
            delegate: DishLineRow {
                width: list.width
                station: root.station
                narrow: root.narrow
                pendingLabel: root.texts.waitsForNetwork()
            }
        }
    }
}
