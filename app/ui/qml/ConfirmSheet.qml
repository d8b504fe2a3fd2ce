import QtQuick
import Kelmar.Controls
import Kds.Ui

// A confirmation: the title, a note with the text, and the action button; only that button
// confirms.
KelmarSheet {
    id: sheet
    property var spec: ({})
    signal confirmed()

    maxWidth: 560
    title: spec.title || ""
    closeKey: "closeConfirm"

    KelmarNote {
        width: parent.width
        text: sheet.spec.text || ""
    }
    bottom: KelmarButton {
        objectName: sheet.spec.key || ""
        width: parent.width
        kind: sheet.spec.danger ? "danger" : "main"
        text: sheet.spec.action || ""
        labelSize: 22
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: {
            sheet.close()
            sheet.confirmed()
        }
    }
}
