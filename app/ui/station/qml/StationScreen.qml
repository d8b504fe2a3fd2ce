import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Station

// The station: the top bar, the offline panel, the message strip and the join-line strip, then
// the orders view (a row of cards) or the dishes view.
Rectangle {
    id: root
    required property KdsScreen screen
    objectName: "stationScreen"
    color: KdsTheme.page
    readonly property real textScale: KelmarStyle.textScale

    StationModel {
        id: stationModel
        objectName: "stationModel"
        screen: root.screen
    }
    TopBarModel {
        id: topBar
        objectName: "topBarModel"
        screen: root.screen
    }
    StationSheets {
        id: screenSheets
        host: root
        screen: root.screen
    }

    // The keyboard's focus kept on the cards, and the keys of the key map.
    FocusKeeper {
        id: keeper
        page: root
        focusItem: root.Window.activeFocusItem
        screen: root.screen
        cardPrefix: "task-"
        onLost: (card, control) => root.focusTarget(stationModel.focusAfter(card, control), false)
        onKeyAction: (action, place) => {
            const step = stationModel.keyAction(action, place, keeper.focusedCard, cards.contentX, cards.width,
                                                cards.cardWidth, cards.spacing)
            if (step.kind === "focus" || step.kind === "page")
                root.focusTarget(step, step.kind === "page")
            else if (step.kind === "menu")
                root.openCardMenu(step.taskId)
        }
    }
    Connections {
        target: stationModel
        function onDishReadied(taskId, itemKey) {
            const control = "dish-" + taskId + "-" + itemKey
            if (keeper.holds(control))
                root.focusTarget(stationModel.focusNext("task-" + taskId, control), false)
        }
    }
    // After undo the focus goes back to the card the cook was at.
    Connections {
        target: topBar
        function onUndone() { keeper.back() }
    }
    // Scrolls the row to the target's card (to its start for a page) and focuses its control.
    // In the dishes view it is the first dish row (the dishes view scrolls to a focused row itself).
    function focusTarget(target, page) {
        if (stationModel.mode !== StationModel.Orders) {
            keeper.focusKey(stationModel.dishRows.keyAt(0))
            return
        }
        if (!target || target.row < 0)
            return
        cards.positionViewAtIndex(target.row, page ? ListView.Beginning : ListView.Contain)
        keeper.focusKey(target.key)
    }

    function openCardMenu(taskId) {
        const menu = stationModel.cardMenu(taskId)
        if (menu)
            screenSheets.open(screenSheets.cardMenuSheet, { menu: menu })
    }


    Column {
        id: header
        width: parent.width
        KdsTopBar {
            width: parent.width
            height: KdsLayout.topBarHeight(root.height)
            bar: topBar
            station: stationModel
            sheets: screenSheets
            offlineBelow: KdsLayout.offlineBelow(root.width, stationModel.online, root.textScale)
        }
        OfflinePanel {
            width: parent.width
            visible: KdsLayout.offlineBelow(root.width, stationModel.online, root.textScale)
            text: stationModel.offlineText
        }
        MessageStrip {
            width: parent.width
            visible: stationModel.message.length > 0
            text: stationModel.message
        }
        JoinLineStrip {
            width: parent.width
            visible: stationModel.showJoinLine
            text: stationModel.joinLineText
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: ordersView
            objectName: "ordersView"
            anchors.fill: parent
            visible: stationModel.mode === StationModel.Orders

            KelmarText {
                objectName: "queueEmpty"
                anchors.centerIn: parent
                visible: stationModel.ordersCount === 0
                text: root.screen.texts.queueEmpty()
                size: KelmarTokens.textDisplaySmall
                color: KdsTheme.inkMuted
            }

            ListView {
                id: cards
                objectName: "cardRow"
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
                model: stationModel.cards
                readonly property int cardWidth: KdsLayout.cardWidth(width - 40, 236, root.textScale)
                ScrollBar.horizontal: KelmarScrollBar {}
                // The file cannot bind its components to itself (Qt 6.4 refuses to load a bound
                // component, as the loader below does), so the delegate's and the dishes view's
                // reach for this file's ids stays unqualified.
                // qmllint disable unqualified
                delegate: OrderCard {
                    required property int index
                    place: root.screen.placesShown ? KdsLayout.placeOf(index, cards.contentX, cards.width, cards.cardWidth,
                                                                       cards.spacing, cards.count) : 0
                    width: cards.cardWidth
                    height: cards.height
                    station: stationModel
                    texts: root.screen.texts
                    low: KdsLayout.isLow(root.height)
                    onMenuRequested: (taskId) => root.openCardMenu(taskId)
                }
            }
        }

        Loader {
            anchors.fill: parent
            active: stationModel.mode === StationModel.Dishes
            sourceComponent: DishesView {
                station: stationModel
                texts: root.screen.texts
            }
        }
        // qmllint enable unqualified
    }
}
