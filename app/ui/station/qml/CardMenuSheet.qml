import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Station

// The card menu: the actions the task offers now, each closing the menu before it runs.
KelmarSheet {
    id: sheet
    required property CardMenu menu
    required property QtObject sheets
    required property Strings texts
    maxWidth: 520
    title: menu.title
    closeKey: "closeCardMenu"

    Column {
        width: parent.width
        spacing: KelmarTokens.spaceM
        Repeater {
            model: sheet.menu.entries
            delegate: KdsSmallButton {
                required property var modelData
                objectName: modelData.key
                width: parent.width
                text: modelData.text
                icon: modelData.icon
                danger: modelData.danger
                onActivated: {
                    const menu = sheet.menu
                    const sheets = sheet.sheets
                    sheet.close()
                    const form = menu.run(modelData.name)
                    if (form)
                        sheets.open(sheets.problemSheet, { form: form })
                }
            }
        }
    }
    bottom: KelmarButton {
        objectName: "closeCardMenuButton"
        width: parent.width
        kind: "secondary"
        text: sheet.texts.common.close()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
