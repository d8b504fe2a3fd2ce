pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Assembly

// The assembly point: the bar, the message strip, the offline panel, then a row of order cards.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "assemblyScreen"
    color: KdsTheme.page
    readonly property real textScale: KelmarStyle.textScale

    AssemblyModel {
        id: assemblyModel
        objectName: "assemblyModel"
        screen: root.screen
    }
    TopBarModel {
        id: topBar
        objectName: "topBarModel"
        screen: root.screen
    }
    AssemblySheets {
        id: screenSheets
        host: root
        screen: root.screen
    }

    function openCardMenu(orderId) {
        const menu = assemblyModel.cardMenu(orderId)
        if (menu)
            screenSheets.open(screenSheets.assemblyMenuSheet, { menu: menu })
    }

    Column {
        id: header
        width: parent.width
        AssemblyBar {
            width: parent.width
            height: KdsLayout.topBarHeight(root.height)
            bar: topBar
            assembly: assemblyModel
            sheets: screenSheets
        }
        MessageStrip {
            width: parent.width
            visible: assemblyModel.message.length > 0
            text: assemblyModel.message
        }
        OfflinePanel {
            width: parent.width
            visible: !assemblyModel.online
            text: assemblyModel.offlineText
        }
    }

    Item {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        KelmarText {
            objectName: "assemblyEmpty"
            anchors.centerIn: parent
            visible: assemblyModel.ordersCount === 0
            text: root.screen.texts.assemblyEmpty()
            size: KelmarTokens.textDisplaySmall
            color: KdsTheme.inkMuted
        }

        ListView {
            id: cards
            objectName: "assemblyRow"
            anchors.fill: parent
            anchors.topMargin: KelmarTokens.spaceXs
            anchors.bottomMargin: KelmarTokens.spaceXl
            leftMargin: KelmarTokens.space2xl
            rightMargin: KelmarTokens.space2xl
            orientation: ListView.Horizontal
            spacing: KelmarTokens.spaceL
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: Math.max(0, width)
            reuseItems: false
            model: assemblyModel.cards
            readonly property int cardWidth: KdsLayout.cardWidth(width - 40, 280, root.textScale)
            ScrollBar.horizontal: KelmarScrollBar {}
            delegate: AssemblyCard {
                width: cards.cardWidth
                height: cards.height
                assembly: assemblyModel
                texts: root.screen.texts
                onMenuRequested: (orderId) => root.openCardMenu(orderId)
            }
        }
    }
}
