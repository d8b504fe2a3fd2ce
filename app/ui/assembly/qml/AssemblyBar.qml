import QtQuick
import QtQuick.Layouts
import Kelmar.Controls
import Kds.Ui.Core
import Kds.Ui.Sheets
import Kds.Ui.Assembly

// The assembly point's bar: the connection badge, the order counts, the clock and the settings button.
Rectangle {
    id: root
    required property TopBarModel bar
    required property AssemblyModel assembly
    required property Sheets sheets
    color: KdsTheme.page

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: KelmarTokens.space2xl
        anchors.rightMargin: KelmarTokens.space2xl
        spacing: KelmarTokens.spaceL
        ConnectionBadge {
            bar: root.bar
            showTitle: true
            showStatus: true
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: Math.min(implicitWidth, root.width * 0.6)
            Layout.minimumWidth: 40
            Layout.alignment: Qt.AlignVCenter
        }
        KelmarText {
            objectName: "assemblyCounts"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.assembly.countsText
            size: KelmarTokens.textControl
            font.weight: Font.DemiBold
            color: KdsTheme.inkMuted
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        Row {
            Layout.leftMargin: -KelmarTokens.spaceS
            Layout.alignment: Qt.AlignVCenter
            KdsClock {
                bar: root.bar
                visible: KdsLayout.clockFits(root.width, KelmarStyle.textScale)
                size: KelmarTokens.textHeadline
                anchors.verticalCenter: parent.verticalCenter
            }
            ScreenMenuButton {
                sheets: root.sheets
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
