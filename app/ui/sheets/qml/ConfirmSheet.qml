import QtQuick
import Kelmar.Controls

// A confirmation: the title, a note with the text, and the action button; only that button
// confirms.
KelmarSheet {
    id: sheet
    property var request: ({})
    signal confirmed()

    maxWidth: 560
    title: request.title || ""
    closeKey: "closeConfirm"

    KelmarNote {
        width: parent.width
        text: sheet.request.text || ""
    }
    bottom: KelmarButton {
        objectName: sheet.request.key || ""
        width: parent.width
        kind: sheet.request.danger ? "danger" : "main"
        text: sheet.request.action || ""
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: {
            sheet.close()
            sheet.confirmed()
        }
    }
}
