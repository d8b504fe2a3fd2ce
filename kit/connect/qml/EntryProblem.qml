import QtQuick
import Kelmar.Controls

// The problem box: the message in the problem colours and, when offered, a retry button.
Rectangle {
    id: root
    property string message
    property bool retryShown: false
    property string retryText
    signal retry()

    objectName: "entryProblem"
    visible: message.length > 0
    radius: KelmarTokens.radiusField
    color: KelmarStyle.dangerTint
    implicitHeight: box.implicitHeight + 28
    Column {
        id: box
        x: 16
        y: 14
        width: root.width - 32
        spacing: KelmarTokens.spaceL
        KelmarText {
            objectName: "entryProblemText"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.message
            color: KelmarStyle.dangerInk
        }
        KelmarButton {
            objectName: "entryRetry"
            visible: root.retryShown
            kind: "secondary"
            icon: "refresh"
            text: root.retryText
            onActivated: root.retry()
        }
    }
}
