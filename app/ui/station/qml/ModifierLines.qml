pragma ComponentBehavior: Bound

import QtQuick
import Kelmar.Controls
import Kds.Ui.Core

// The lines under a dish name, each with the ink and weight its model gives.
Column {
    id: root
    property var lines: []
    property real size: KelmarTokens.textBody
    Repeater {
        model: root.lines
        delegate: KelmarText {
            required property var modelData
            width: root.width
            text: modelData.text
            size: root.size
            font.weight: modelData.weight
            color: KdsTheme.colors[modelData.ink]
        }
    }
}
