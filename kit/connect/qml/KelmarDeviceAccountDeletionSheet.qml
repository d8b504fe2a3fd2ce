import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// Why a shared kitchen screen has no account to delete, and where a person deletes their own one.
// Nothing is deleted from the device; the only action closes the sheet.
KelmarSheet {
    id: sheet
    required property KelmarStrings texts
    objectName: "accountDeletionSheet"
    maxWidth: 560
    title: texts.deleteAccount()
    closeKey: "closeAccountDeletion"
    closeLabel: texts.close()

    KelmarText {
        objectName: "accountDeletionText"
        width: parent.width
        wrapMode: Text.Wrap
        text: sheet.texts.deleteAccountDevice()
        color: KelmarStyle.inkMuted
    }
    bottom: KelmarButton {
        objectName: "accountDeletionClose"
        width: parent.width
        text: sheet.texts.close()
        onActivated: sheet.close()
    }
}
