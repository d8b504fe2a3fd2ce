pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets

// The stop list: the branch's dishes with their state, the search, and putting a dish on the list
// or taking it off when the staff may.
KelmarSheet {
    id: sheet
    required property StopListForm form
    required property QtObject sheets
    required property Strings texts
    maxWidth: 820
    title: texts.stopList()
    closeKey: "closeStopList"
    onClosed: form.close()

    KelmarNote {
        objectName: "stopListNote"
        width: parent.width
        text: sheet.form.note
    }
    TextField {
        id: search
        objectName: "stopSearch"
        width: parent.width
        placeholderText: sheet.texts.findDish()
        font.pixelSize: Math.round(KelmarTokens.textItem * KelmarStyle.textScale)
        color: KelmarStyle.fieldInk
        text: sheet.form.search
        onTextEdited: sheet.form.search = text
        background: Rectangle {
            radius: KelmarTokens.radiusField
            color: KelmarStyle.surface
            border.width: search.activeFocus ? 2 : 1
            border.color: search.activeFocus ? KelmarStyle.ink : KelmarStyle.controlBorder
        }
        padding: KelmarTokens.spaceL
    }
    KelmarCallout {
        objectName: "stopListError"
        visible: sheet.form.loadError.length > 0
        width: parent.width
        kind: "problem"
        text: sheet.form.loadError
    }
    BusyIndicator {
        visible: sheet.form.loading
        running: visible
        anchors.horizontalCenter: parent.horizontalCenter
    }
    KelmarText {
        objectName: "noDishes"
        visible: sheet.form.nothingFound
        width: parent.width
        text: sheet.texts.noDishes()
        size: KelmarTokens.textLead
        color: KdsTheme.inkMuted
    }
    Column {
        width: parent.width
        Repeater {
            model: sheet.form.rows
            delegate: Item {
                id: row
                required property var modelData
                objectName: modelData.key
                width: parent.width
                height: Math.max(texts.implicitHeight, 56) + 16
                Column {
                    id: texts
                    y: 8
                    width: parent.width - side.width - 12
                    KelmarText {
                        width: parent.width
                        text: row.modelData.name
                        size: KelmarTokens.textItem
                        font.weight: Font.DemiBold
                        color: KdsTheme.ink
                    }
                    KelmarText {
                        visible: text.length > 0
                        width: parent.width
                        text: row.modelData.line
                        size: KelmarTokens.textBody
                        color: KdsTheme.inkMuted
                    }
                }
                Row {
                    id: side
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: KelmarTokens.spaceM
                    KdsTag {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.tag
                        kind: row.modelData.tagKind
                    }
                    KdsSmallButton {
                        objectName: row.modelData.toggleKey
                        visible: sheet.form.canManage
                        width: Math.round(170 * KelmarStyle.textScale)
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.modelData.buttonText
                        icon: row.modelData.buttonIcon
                        onActivated: {
                            const form = sheet.form.toggle(row.modelData.id)
                            if (form)
                                sheet.sheets.open(sheet.sheets.stopReasonSheet, { form: form })
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: KdsTheme.divider
                }
            }
        }
    }
    bottom: KelmarButton {
        objectName: "stopListDone"
        width: parent.width
        kind: "secondary"
        text: sheet.texts.common.close()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
