pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Station

// What went wrong with a task: a reason tile, a comment, then send.
KelmarSheet {
    id: sheet
    required property ProblemForm form
    required property Strings texts
    maxWidth: 760
    title: form.title
    closeKey: "closeProblem"

    KelmarText {
        width: parent.width
        text: sheet.form.dishesLine
        size: KelmarTokens.textBody
        color: KelmarStyle.inkMuted
    }
    KelmarText {
        width: parent.width
        text: sheet.form.caption
        size: KelmarTokens.textLead
        font.weight: Font.DemiBold
    }
    Flow {
        id: tiles
        width: parent.width
        spacing: KelmarTokens.spaceM
        Repeater {
            model: sheet.form.reasons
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
        KelmarText {
            objectName: "commentLabel"
            text: sheet.form.commentLabel
            size: KelmarTokens.textLead
            color: KelmarStyle.inkSecondary
        }
        TextField {
            id: comment
            objectName: "problemComment"
            width: parent.width
            font.pixelSize: Math.round(KelmarTokens.textItem * KelmarStyle.textScale)
            maximumLength: sheet.form.commentLimit
            color: KelmarStyle.fieldInk
            placeholderTextColor: KelmarStyle.placeholderInk
            selectionColor: KelmarStyle.selection
            selectedTextColor: KelmarStyle.onSelection
            text: sheet.form.comment
            onTextEdited: sheet.form.comment = text
            background: Rectangle {
                radius: KelmarTokens.radiusField
                color: KelmarStyle.surface
                border.width: comment.activeFocus ? 2 : 1
                border.color: comment.activeFocus ? KelmarStyle.ink : KelmarStyle.controlBorder
            }
            padding: KelmarTokens.spaceL
        }
    }
    KelmarCallout {
        width: parent.width
        kind: "info"
        text: sheet.form.note
    }
    bottom: Row {
        width: parent.width
        spacing: KelmarTokens.spaceM
        KelmarButton {
            width: (parent.width - 8) / 3
            kind: "secondary"
            text: sheet.texts.common.back()
            labelSize: KelmarTokens.textTitle
            labelWeight: Font.Bold
            minHeight: 64
            onActivated: sheet.close()
        }
        KelmarButton {
            objectName: "sendProblem"
            width: (parent.width - 8) * 2 / 3
            kind: "main"
            enabled: sheet.form.canSend
            text: sheet.form.sendText
            labelSize: KelmarTokens.textTitle
            labelWeight: Font.Bold
            minHeight: 64
            onActivated: {
                const form = sheet.form
                sheet.close()
                form.send()
            }
        }
    }
}
