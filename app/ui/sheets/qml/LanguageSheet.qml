import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// The screen's language: the choice takes effect at once; the button only closes.
KelmarSheet {
    id: sheet
    required property KdsScreen screen
    maxWidth: 520
    title: screen.texts.screenLanguage()
    closeKey: "closeLanguage"

    KelmarSegmented {
        objectName: "languageSwitch"
        width: parent.width
        expand: true
        accessibleName: sheet.screen.texts.common.language()
        segments: [
            { value: "ru", label: "Русский", key: "language.ru" },
            { value: "kk", label: "Қазақша", key: "language.kk" }
        ]
        selected: sheet.screen.language
        onChosen: (value) => sheet.screen.chooseLanguage(value)
    }
    bottom: KelmarButton {
        objectName: "languageDone"
        width: parent.width
        text: sheet.screen.texts.common.done()
        labelSize: KelmarTokens.textTitle
        labelWeight: Font.Bold
        minHeight: 64
        onActivated: sheet.close()
    }
}
