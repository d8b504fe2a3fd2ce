pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// Why a finished task must be made again: a cause tile, or for "other" a typed reason.
KelmarSheet {
    id: sheet
    required property RemakeForm form
    maxWidth: 760
    title: form.title
    closeKey: "closeRemake"

    KelmarText {
        objectName: "remakeItems"
        visible: text.length > 0
        width: parent.width
        text: sheet.form.itemsLine
        size: KelmarTokens.textLead
        color: KelmarStyle.inkSecondary
    }
    Flow {
        id: tiles
        width: parent.width
        spacing: KelmarTokens.spaceM
        Repeater {
            model: sheet.form.causes
            delegate: ReasonTile {
                required property var modelData
                objectName: modelData.key
                width: KdsLayout.tileWidth(tiles.width)
                text: modelData.text
                selected: sheet.form.chosen === modelData.code
                onActivated: sheet.form.choose(modelData.code)
            }
        }
    }
    Column {
        width: parent.width
        spacing: KelmarTokens.spaceS
        visible: sheet.form.showField
        onVisibleChanged: if (visible) reason.forceActiveFocus()
        KelmarText {
            text: sheet.form.fieldLabel
            size: KelmarTokens.textLead
            color: KelmarStyle.inkSecondary
        }
        TextField {
            id: reason
            objectName: "reason"
            width: parent.width
            font.pixelSize: Math.round(KelmarTokens.textItem * KelmarStyle.textScale)
            maximumLength: sheet.form.textLimit
            color: KelmarStyle.fieldInk
            placeholderTextColor: KelmarStyle.placeholderInk
            selectionColor: KelmarStyle.selection
            selectedTextColor: KelmarStyle.onSelection
            text: sheet.form.text
            onTextEdited: sheet.form.text = text
            background: Rectangle {
                radius: KelmarTokens.radiusField
                color: KelmarStyle.surface
                border.width: reason.activeFocus ? 2 : 1
                border.color: reason.activeFocus ? KelmarStyle.ink : KelmarStyle.controlBorder
            }
            padding: KelmarTokens.spaceL
        }
    }
    bottom: KelmarButton {
        objectName: "confirmReason"
        width: parent.width
        kind: "main"
        enabled: sheet.form.canConfirm
        text: sheet.form.confirmText
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: {
            const form = sheet.form
            sheet.close()
            form.confirm()
        }
    }
}
