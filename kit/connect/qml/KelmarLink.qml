import QtQuick
import Kelmar.Controls

// A text link of the entry pages.
KelmarPressable {
    id: root
    property string text
    implicitWidth: label.implicitWidth + 8
    implicitHeight: Math.max(40, label.implicitHeight + 12)
    Accessible.name: text
    KelmarText {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        text: root.text
        // The brand's shade readable on the page in either mode, whatever the brand colour.
        color: root.enabled ? KelmarStyle.brandInk : KelmarStyle.disabledInk
        font.weight: Font.DemiBold
        size: KelmarTokens.textLabel
    }
}
