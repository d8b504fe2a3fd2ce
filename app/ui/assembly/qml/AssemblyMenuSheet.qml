import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Assembly

// An assembly card's menu: each entry closes the menu before it runs (or opens its sheet).
KelmarSheet {
    id: sheet
    required property AssemblyMenu menu
    required property QtObject sheets
    required property Strings texts
    maxWidth: 560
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
                onActivated: {
                    const menu = sheet.menu
                    const sheets = sheet.sheets
                    const kind = modelData.kind
                    const stationId = modelData.stationId
                    sheet.close()
                    if (kind === "start") {
                        menu.startAssembly()
                    } else if (kind === "remake") {
                        const form = menu.remakeForm(stationId)
                        if (form)
                            sheets.open(sheets.remakeSheet, { form: form })
                    } else if (kind === "override") {
                        const form = menu.overrideForm()
                        if (form)
                            sheets.open(sheets.overrideSheet, { form: form })
                    }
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
