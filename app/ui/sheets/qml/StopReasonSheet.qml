pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Sheets

// Why a dish goes on the stop list: a cause tile, or for "other" a typed reason.
KelmarSheet {
    id: sheet
    required property StopReasonForm form
    maxWidth: 560
    title: form.title
    closeKey: "closeStopReason"

    KelmarText {
        width: parent.width
        text: sheet.form.caption
        size: KelmarTokens.textLead
        font.weight: Font.DemiBold
    }
    Flow {
        width: parent.width
        spacing: KelmarTokens.spaceM
        Repeater {
            model: sheet.form.causes
            delegate: ReasonTile {
                required property var modelData
                objectName: modelData.key
                width: 230
                text: modelData.text
                selected: sheet.form.chosen === modelData.code
                onActivated: sheet.form.choose(modelData.code)
            }
        }
    }
    TextField {
        id: reason
        objectName: "stopReasonText"
        visible: sheet.form.showField
        onVisibleChanged: if (visible) forceActiveFocus()
        width: parent.width
        placeholderText: sheet.form.caption
        font.pixelSize: Math.round(KelmarTokens.textItem * KelmarStyle.textScale)
        maximumLength: sheet.form.textLimit
        color: KelmarStyle.fieldInk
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
    bottom: KelmarButton {
        objectName: "confirmStop"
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
