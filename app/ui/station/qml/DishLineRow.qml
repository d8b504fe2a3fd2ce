import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// One open dish in the dishes view: the task's timer and order number, the dish with its lines,
// the chip and the portions.
KelmarPressable {
    id: row
    required property string key
    required property string taskId
    required property string itemKey
    required property string name
    required property int quantity
    required property var lines
    required property bool showChip
    required property string chipText
    required property int chipTint
    required property int chipInk
    required property bool pending
    required property bool tappable
    required property string timer
    required property int timerInk
    required property string orderNumber
    required property StationModel station
    property bool narrow: false
    property string pendingLabel
    readonly property real textScale: KelmarStyle.textScale

    objectName: key
    enabled: tappable
    radius: KelmarTokens.radiusControl
    height: Math.max(60, Math.max(left.height, middle.implicitHeight, right.height) + 16)
    Accessible.name: name
    onActivated: station.tapDish(taskId, itemKey)

    Rectangle {
        anchors.fill: parent
        radius: KelmarTokens.radiusControl
        color: KdsTheme.card
    }
    Item {
        id: left
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: (row.narrow ? 84 : 176) * row.textScale
        height: row.narrow ? timerText.height + numberText.height : Math.max(timerText.height, numberText.height)
        KelmarText {
            id: timerText
            objectName: "rowTimer"
            width: row.narrow ? parent.width : 92 * row.textScale
            text: row.timer
            size: KelmarTokens.textTitle
            font.weight: Font.ExtraBold
            color: KdsTheme.colors[row.timerInk]
            wrapMode: Text.NoWrap
        }
        KelmarText {
            id: numberText
            x: row.narrow ? 0 : timerText.width
            y: row.narrow ? timerText.height : timerText.baselineOffset - baselineOffset
            width: parent.width - x
            text: row.orderNumber
            size: KelmarTokens.textBody
            font.weight: Font.DemiBold
            color: KdsTheme.inkMuted
            wrapMode: Text.NoWrap
        }
    }
    Column {
        id: middle
        anchors.left: left.right
        anchors.leftMargin: KelmarTokens.spaceM
        anchors.right: right.left
        anchors.rightMargin: KelmarTokens.spaceL
        anchors.verticalCenter: parent.verticalCenter
        KelmarText {
            width: parent.width
            text: row.name
            size: KelmarTokens.textItem
            font.weight: Font.Bold
            color: KdsTheme.ink
        }
        ModifierLines {
            width: parent.width
            lines: row.lines
            size: KelmarTokens.textLabel
        }
    }
    Row {
        id: right
        anchors.right: parent.right
        anchors.rightMargin: KelmarTokens.spaceLPlus
        anchors.verticalCenter: parent.verticalCenter
        spacing: KelmarTokens.spaceL
        DishChip {
            objectName: "chip-" + row.taskId + "-" + row.itemKey
            visible: row.showChip
            anchors.verticalCenter: parent.verticalCenter
            text: row.chipText
            tint: row.chipTint
            ink: row.chipInk
            pending: row.pending
            pendingLabel: row.pendingLabel
        }
        CountPlaque {
            anchors.verticalCenter: parent.verticalCenter
            count: row.quantity
            minSize: 40
        }
    }
}
