import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// One dish line of a card: name and portions, the modifier lines, the status chip. The whole line
// is the tap target while the card's dishes can be tapped.
KelmarPressable {
    id: row
    required property string key
    required property string taskId
    required property string itemKey
    required property string name
    required property int quantity
    required property bool done
    required property bool ready
    required property var lines
    required property bool showChip
    required property string chipText
    required property int chipTint
    required property int chipInk
    required property bool pending
    required property bool tappable
    required property StationModel station
    property string pendingLabel

    objectName: key
    enabled: tappable
    implicitHeight: Math.max(48, column.implicitHeight + 20)
    height: implicitHeight
    Accessible.name: name
    onActivated: station.tapDish(taskId, itemKey)

    Rectangle {
        anchors.fill: parent
        color: row.ready ? KdsTheme.readyRow : "transparent"
    }
    Rectangle {
        width: parent.width
        height: 1
        color: KdsTheme.divider
    }
    Column {
        id: column
        x: 14
        y: 10
        width: row.width - 28
        Item {
            width: parent.width
            height: Math.max(nameText.implicitHeight, plaque.height)
            KelmarText {
                id: nameText
                anchors.left: parent.left
                anchors.right: plaque.left
                anchors.rightMargin: KelmarTokens.spaceMPlus
                text: row.name
                size: KelmarTokens.textItem
                font.weight: Font.Bold
                font.strikeout: row.done
                lineHeight: 1.2
                color: row.done ? KdsTheme.doneInk : KdsTheme.ink
            }
            CountPlaque {
                id: plaque
                anchors.right: parent.right
                count: row.quantity
                minSize: 30
            }
        }
        ModifierLines {
            width: parent.width
            lines: row.lines
            size: KelmarTokens.textBody
        }
        Item {
            width: 1
            height: 6
            visible: chip.visible
        }
        DishChip {
            id: chip
            objectName: "chip-" + row.taskId + "-" + row.itemKey
            visible: !row.done && row.showChip
            text: row.chipText
            tint: row.chipTint
            ink: row.chipInk
            pending: row.pending
            pendingLabel: row.pendingLabel
        }
    }
}
