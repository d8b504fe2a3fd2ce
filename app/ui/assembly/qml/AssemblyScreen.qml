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

    // The keyboard's focus kept on the orders, and the keys of the key map.
    FocusKeeper {
        id: keeper
        page: root
        focusItem: root.Window.activeFocusItem
        screen: root.screen
        cardPrefix: "order-"
        keyScreen: 1
        onLost: (card, control) => root.focusTarget(assemblyModel.focusAfter(card, control), false)
        onKeyAction: (action, place) => {
            const step = assemblyModel.keyAction(action, place, keeper.focusedCard, keeper.focusedControl, cards.contentX,
                                                 cards.width, cards.cardWidth, cards.spacing)
            if (step.kind === "focus" || step.kind === "page")
                root.focusTarget(step, step.kind === "page")
            else if (step.kind === "menu")
                root.openCardMenu(step.orderId)
        }
    }
    // After undo the focus goes back to the card the cook was at.
    Connections {
        target: topBar
        function onUndone() { keeper.back() }
    }
    // Scrolls the row to the target's card (to its start for a page) and focuses its control.
    function focusTarget(target, page) {
        if (!target || target.row < 0)
            return
        cards.positionViewAtIndex(target.row, page ? ListView.Beginning : ListView.Contain)
        keeper.focusKey(target.key)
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
            // The arrows move the focus between the controls (the window does); the list must not take
            // them to move a current item of its own, which would take the focus off every control.
            keyNavigationEnabled: false
            model: assemblyModel.cards
            readonly property int cardWidth: KdsLayout.cardWidth(width - 40, 280, root.textScale)
            ScrollBar.horizontal: KelmarScrollBar {}
            delegate: AssemblyCard {
                required property int index
                place: root.screen.placesShown ? KdsLayout.placeOf(index, cards.contentX, cards.width, cards.cardWidth,
                                                                   cards.spacing, cards.count) : 0
                width: cards.cardWidth
                height: cards.height
                assembly: assemblyModel
                texts: root.screen.texts
                onMenuRequested: (orderId) => root.openCardMenu(orderId)
            }
        }
    }
}
