import QtQuick
import Kelmar.Controls
import Kds.Ui.Core
import Kelmar.Connect

// The screen's language: the choice takes effect at once; the button only closes.
KelmarSheet {
    id: sheet
    required property KdsScreen screen
    maxWidth: 520
    title: screen.texts.screenLanguage()
    closeKey: "closeLanguage"

    // The languages' names and keys; the choice goes to the screen.
    KelmarLanguageChoice { id: languages }

    KelmarSegmented {
        objectName: "languageSwitch"
        width: parent.width
        expand: true
        accessibleName: sheet.screen.texts.common.language()
        segments: languages.segments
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
