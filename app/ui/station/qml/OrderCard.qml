pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// One task's card: the head with its timer, flag, order line and menu button; the blocks; the
// dish rows; the order comment, the waits-for-network line and the order-ready button. It scrolls
// on its own when taller than the row. Every value comes from the card model.
Item {
    id: card
    required property string key
    required property string taskId
    required property string timer
    required property int timerInk
    required property string flag
    required property int flagInk
    required property int headTint
    required property int headInk
    required property int border
    required property string orderLine
    required property string cancelledBlock
    required property string remakeBlock
    required property string problemBlock
    required property string commentBlock
    required property bool onHold
    required property bool waitsForNetwork
    required property bool orderReady
    required property bool cancelled
    required property var dishes
    required property StationModel station
    required property Strings texts
    property bool low: false
    // The number of the card's place on the screen while the key map is in use; 0 hides it.
    property int place: 0
    signal menuRequested(string taskId)

    objectName: key
    readonly property var colors: KdsTheme.colors
    readonly property int blockBottom: low ? 8 : 10

    Rectangle {
        // The soft shadow below the card.
        anchors.fill: surface
        anchors.topMargin: KelmarTokens.spaceHair
        anchors.bottomMargin: -KelmarTokens.space2xs
        anchors.leftMargin: -KelmarTokens.spaceHair
        anchors.rightMargin: -KelmarTokens.spaceHair
        radius: KelmarTokens.radiusCardShadow
        color: KdsTheme.shadow
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.bottomMargin: KelmarTokens.space2xs
        radius: KelmarTokens.radiusCard
        color: KdsTheme.card

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: KelmarTokens.space2xs
            contentWidth: width
            contentHeight: content.height
            clip: true
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: KelmarScrollBar {}

            Column {
                id: content
                width: scroller.width

                Item { width: 1; height: 6 }
                Rectangle {
                    id: head
                    objectName: "head-" + card.taskId
                    x: 6
                    width: parent.width - 12
                    height: headColumn.height + 20
                    radius: KelmarTokens.radiusInner
                    color: card.colors[card.headTint]

                    MouseArea {
                        // A long press anywhere on the head opens the menu.
                        anchors.fill: parent
                        pressAndHoldInterval: 500
                        onPressAndHold: card.menuRequested(card.taskId)
                    }

                    Column {
                        id: headColumn
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: KelmarTokens.space2xs
                        Item {
                            id: firstLine
                            readonly property bool fits: timerText.implicitWidth + flagText.implicitWidth + 8 <= width
                            width: parent.width
                            height: fits ? Math.max(timerText.height, flagText.height)
                                         : timerText.height + (flagText.text.length > 0 ? flagText.height : 0)
                            KelmarText {
                                id: timerText
                                objectName: "timer-" + card.taskId
                                text: card.timer
                                size: KelmarTokens.textNumber
                                font.weight: Font.ExtraBold
                                color: card.colors[card.timerInk]
                                wrapMode: Text.NoWrap
                            }
                            KelmarText {
                                id: flagText
                                objectName: "flag-" + card.taskId
                                visible: text.length > 0
                                text: card.flag
                                size: KelmarTokens.textLabel
                                font.weight: Font.Bold
                                color: card.colors[card.flagInk]
                                wrapMode: Text.NoWrap
                                x: firstLine.fits ? firstLine.width - width : 0
                                y: firstLine.fits ? timerText.baselineOffset - baselineOffset : timerText.height
                            }
                        }
                        Item {
                            width: parent.width
                            height: Math.max(orderText.implicitHeight, 48)
                            KelmarText {
                                id: orderText
                                objectName: "orderLine-" + card.taskId
                                anchors.left: parent.left
                                anchors.right: menuButton.left
                                anchors.rightMargin: KelmarTokens.spaceXs
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.orderLine
                                size: KelmarTokens.textLabel
                                font.weight: Font.DemiBold
                                color: card.colors[card.headInk]
                            }
                            KelmarPressable {
                                id: menuButton
                                objectName: "menu-" + card.taskId
                                anchors.right: parent.right
                                anchors.rightMargin: -KelmarTokens.spaceM
                                anchors.verticalCenter: parent.verticalCenter
                                width: 48
                                height: 48
                                radius: KelmarTokens.radiusPillLarge
                                Accessible.name: card.texts.cardActions()
                                ToolTip.visible: hovered
                                ToolTip.text: card.texts.cardActions()
                                ToolTip.delay: 600
                                onActivated: card.menuRequested(card.taskId)
                                KelmarIcon {
                                    anchors.centerIn: parent
                                    name: "more"
                                    size: 26
                                    color: card.colors[card.headInk]
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 8 }

                KdsBlock {
                    objectName: "cancelledBlock-" + card.taskId
                    text: card.cancelledBlock
                    background: KdsTheme.dangerTint
                    ink: KdsTheme.dangerInk
                    bottomMargin: card.blockBottom
                }
                KdsBlock {
                    objectName: "remakeBlock-" + card.taskId
                    text: card.remakeBlock
                    background: KdsTheme.dangerTint
                    ink: KdsTheme.dangerInk
                    bottomMargin: card.blockBottom
                }
                KdsBlock {
                    objectName: "problemBlock-" + card.taskId
                    text: card.problemBlock
                    background: KdsTheme.warnTint
                    ink: KdsTheme.warnInk
                    bottomMargin: card.blockBottom
                }
                KelmarText {
                    objectName: "hold-" + card.taskId
                    visible: card.onHold
                    x: 14
                    width: parent.width - 28
                    bottomPadding: card.blockBottom
                    text: card.texts.comesWithOrder()
                    size: KelmarTokens.textLabel
                    color: KdsTheme.inkMuted
                }

                Repeater {
                    model: card.dishes
                    delegate: DishRow {
                        width: content.width
                        station: card.station
                        pendingLabel: card.texts.waitsForNetwork()
                    }
                }

                Item { width: 1; height: card.commentBlock.length > 0 ? 8 : 0 }
                KdsBlock {
                    objectName: "commentBlock-" + card.taskId
                    text: card.commentBlock
                    background: KdsTheme.commentTint
                    ink: KdsTheme.ink
                    leftMargin: KelmarTokens.spaceM
                    rightMargin: KelmarTokens.spaceM
                    bottomMargin: card.blockBottom
                }
                KelmarText {
                    objectName: "pending-" + card.taskId
                    visible: card.waitsForNetwork
                    x: 14
                    width: parent.width - 28
                    topPadding: KelmarTokens.spaceXs
                    bottomPadding: KelmarTokens.spaceXs
                    text: card.texts.waitsForNetwork()
                    size: KelmarTokens.textLabel
                    font.weight: Font.DemiBold
                    color: KdsTheme.warnInk
                }
                OrderReadyButton {
                    visible: card.orderReady
                    width: parent.width
                    objectName: "orderReady-" + card.taskId
                    text: card.texts.orderReady()
                    onActivated: card.station.orderReady(card.taskId)
                }
                Item { width: 1; height: 4 }
            }
        }
    }
    Rectangle {
        // The state border over the contents.
        anchors.fill: surface
        radius: KelmarTokens.radiusCard
        color: "transparent"
        visible: card.border !== KdsTheme.none
        border.width: 2
        border.color: card.colors[card.border]
        z: 5
    }

    Rectangle {
        objectName: "place-" + card.taskId
        visible: card.place > 0
        z: 20
        x: KelmarTokens.spaceS
        y: KelmarTokens.spaceS
        width: placeText.implicitHeight + KelmarTokens.spaceS
        height: width
        radius: width / 2
        color: KelmarStyle.ink
        KelmarText {
            id: placeText
            anchors.centerIn: parent
            text: card.place
            size: KelmarTokens.textLabel
            font.weight: Font.Bold
            color: KelmarStyle.surface
        }
    }
}
