pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Assembly

// One order at the assembly point: the head with its number, due time and kind, the stations'
// chips, the lines with their check boxes and the big ready button. Every value comes from the model.
Item {
    id: card
    required property string key
    required property string orderId
    required property string numberText
    required property string dueKey
    required property string dueText
    required property string kindKey
    required property string kindText
    required property int headTint
    required property int headInk
    required property int border
    required property var chips
    required property var lines
    required property string readyKey
    required property string readyText
    required property bool canMarkReady
    required property int waitingTint
    required property int waitingInk
    required property int dangerBorder
    required property AssemblyModel assembly
    required property Strings texts
    signal menuRequested(string orderId)
    // The number of the card's place on the screen while the key map is in use; 0 hides it.
    property int place: 0

    objectName: key
    readonly property var colors: KdsTheme.colors

    Rectangle {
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
            anchors.bottomMargin: readyButton.height + KelmarTokens.spaceXlPlus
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
                    objectName: "head-" + card.orderId
                    x: 6
                    width: parent.width - 12
                    height: headColumn.height + 20
                    radius: KelmarTokens.radiusInner
                    color: card.colors[card.headTint]

                    MouseArea {
                        anchors.fill: parent
                        pressAndHoldInterval: 500
                        onPressAndHold: card.menuRequested(card.orderId)
                    }
                    Column {
                        id: headColumn
                        x: 12
                        y: 10
                        width: parent.width - 24
                        spacing: KelmarTokens.space2xs
                        Item {
                            id: firstLine
                            // The due text stands at the right of the number, or under it when
                            // both do not fit on one line.
                            readonly property bool fits: numberLabel.implicitWidth + dueLabel.implicitWidth + 8 <= width
                            width: parent.width
                            height: fits || dueLabel.text.length === 0 ? numberLabel.height
                                                                       : numberLabel.height + dueLabel.height
                            KelmarText {
                                id: numberLabel
                                objectName: "number-" + card.orderId
                                text: card.numberText
                                size: KelmarTokens.textNumber
                                lineHeight: 1.1
                                font.weight: Font.ExtraBold
                                color: card.colors[card.headInk]
                                wrapMode: Text.NoWrap
                            }
                            KelmarText {
                                id: dueLabel
                                objectName: card.dueKey
                                visible: text.length > 0
                                x: firstLine.fits ? firstLine.width - width : 0
                                y: firstLine.fits ? numberLabel.baselineOffset - baselineOffset : numberLabel.height
                                width: Math.min(implicitWidth, firstLine.width)
                                text: card.dueText
                                size: KelmarTokens.textControl
                                font.weight: Font.ExtraBold
                                color: card.colors[card.headInk]
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                            }
                        }
                        Item {
                            width: parent.width
                            height: Math.max(kindLabel.implicitHeight, 48)
                            KelmarText {
                                id: kindLabel
                                objectName: card.kindKey
                                anchors.left: parent.left
                                anchors.right: menuButton.left
                                anchors.rightMargin: KelmarTokens.spaceXs
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.kindText
                                size: KelmarTokens.textLabel
                                font.weight: Font.DemiBold
                                color: card.colors[card.headInk]
                            }
                            KelmarPressable {
                                id: menuButton
                                objectName: "menu-" + card.orderId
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
                                onActivated: card.menuRequested(card.orderId)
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
                Flow {
                    x: 8
                    width: parent.width - 16
                    spacing: KelmarTokens.spaceS
                    visible: card.chips.length > 0
                    bottomPadding: KelmarTokens.spaceM
                    Repeater {
                        model: card.chips
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            objectName: modelData.key
                            property string text: modelData.text
                            radius: KelmarTokens.radiusTag
                            color: card.colors[modelData.tint]
                            width: Math.min(chipText.implicitWidth + 20, card.width - 16)
                            height: chipText.implicitHeight + 10
                            KelmarText {
                                id: chipText
                                x: 10
                                width: parent.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                text: chip.modelData.text
                                size: KelmarTokens.textLabel
                                font.weight: Font.Bold
                                color: card.colors[chip.modelData.ink]
                                wrapMode: Text.NoWrap
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                Repeater {
                    model: card.lines
                    delegate: KelmarPressable {
                        id: line
                        required property var modelData
                        objectName: modelData.key
                        width: content.width
                        height: Math.max(54, lineColumn.implicitHeight + 16)
                        radius: 0
                        enabled: !modelData.locked
                        Accessible.role: Accessible.CheckBox
                        Accessible.checkable: true
                        Accessible.checked: modelData.checked
                        Accessible.name: modelData.text
                        onActivated: card.assembly.tapLine(card.orderId, modelData.itemId)
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: KdsTheme.divider
                        }
                        Rectangle {
                            id: box
                            objectName: "box-" + line.modelData.itemId
                            x: 14
                            y: 13
                            width: 28
                            height: 28
                            radius: KelmarTokens.radiusTag
                            border.width: 2
                            border.color: line.modelData.checked ? KelmarStyle.action
                                          : line.modelData.locked ? KdsTheme.cardBorder : KdsTheme.inkMuted
                            color: line.modelData.checked ? KelmarStyle.action
                                   : line.modelData.locked ? card.colors[card.waitingTint] : KdsTheme.card
                            KelmarIcon {
                                anchors.centerIn: parent
                                visible: line.modelData.checked
                                name: "check"
                                size: 20
                                color: KelmarStyle.onAction
                            }
                        }
                        Column {
                            id: lineColumn
                            x: 54
                            y: 8
                            width: parent.width - 68
                            spacing: KelmarTokens.space2xs
                            KelmarText {
                                width: parent.width
                                text: line.modelData.text
                                size: KelmarTokens.textLead
                                font.weight: Font.DemiBold
                                font.strikeout: line.modelData.checked
                                color: line.modelData.checked || line.modelData.locked ? KdsTheme.doneInk : KdsTheme.ink
                            }
                            KelmarText {
                                objectName: line.modelData.waitsKey
                                visible: line.modelData.locked
                                width: parent.width
                                text: line.modelData.waitsText
                                size: KelmarTokens.textLabel
                                font.weight: Font.DemiBold
                                color: KdsTheme.inkMuted
                            }
                        }
                    }
                }
                Item { width: 1; height: 4 }
            }
        }
        KelmarPressable {
            id: readyButton
            objectName: card.readyKey
            property string text: card.readyText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: KelmarTokens.spaceM
            height: 64
            radius: KelmarTokens.radiusField
            enabled: card.canMarkReady
            Accessible.name: card.readyText
            onActivated: card.assembly.readyForPickup(card.orderId)
            Rectangle {
                anchors.fill: parent
                radius: KelmarTokens.radiusField
                color: card.canMarkReady ? KelmarStyle.action : card.colors[card.waitingTint]
            }
            KelmarText {
                anchors.fill: parent
                anchors.leftMargin: KelmarTokens.spaceL
                anchors.rightMargin: KelmarTokens.spaceL
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: card.readyText
                size: KelmarTokens.textEmphasis
                font.weight: Font.ExtraBold
                color: card.canMarkReady ? KelmarStyle.onAction : card.colors[card.waitingInk]
                fontSizeMode: Text.Fit
                minimumPixelSize: 12
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }
    Rectangle {
        objectName: "border-" + card.orderId
        anchors.fill: surface
        radius: KelmarTokens.radiusCard
        color: "transparent"
        visible: card.border !== 0
        border.width: 2
        border.color: card.border === 1 ? KelmarStyle.action : card.colors[card.dangerBorder]
        z: 5
    }

    Rectangle {
        objectName: "place-" + card.orderId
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
