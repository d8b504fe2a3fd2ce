import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// The notice of a device an administrator unbound, with the way to pair it again.
Column {
    id: root
    required property KelmarStrings texts
    signal bindAgain()
    spacing: KelmarTokens.spaceXl
    KelmarText { objectName: "unboundHeading"; width: parent.width; wrapMode: Text.Wrap; text: root.texts.deviceUnbound(); size: KelmarTokens.textHeadline; font.weight: Font.Bold }
    KelmarText { width: parent.width; wrapMode: Text.Wrap; text: root.texts.unboundText(); color: KelmarStyle.inkMuted }
    KelmarButton {
        objectName: "bindAgainButton"
        width: parent.width
        text: root.texts.bindAgain()
        onActivated: root.bindAgain()
    }
}
