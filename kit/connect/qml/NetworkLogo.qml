import QtQuick
import Kelmar.Controls
import Kelmar.Connect

// A network's logo: the image fitted inside the height, or the name as bold text on one line when
// there is no image or it cannot be read.
Item {
    id: root
    property var bytes
    property string name
    property real size: 40
    property real maxWidth: 220
    readonly property bool hasImage: logo.hasImage
    // The mark's letter for the name, for when there is no image.
    readonly property string initial: logo.initial
    height: size
    implicitWidth: hasImage ? image.paintedWidth : Math.min(label.implicitWidth, maxWidth)
    width: implicitWidth

    KelmarNetworkLogo {
        id: logo
        bytes: root.bytes ? root.bytes : ""
        name: root.name
    }
    Image {
        id: image
        objectName: "networkLogoImage"
        visible: root.hasImage
        height: root.size
        width: root.maxWidth
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        source: logo.source
        Accessible.role: Accessible.Graphic
        Accessible.name: root.name
    }
    KelmarText {
        id: label
        objectName: "networkLogoName"
        visible: !root.hasImage
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.maxWidth)
        elide: Text.ElideRight
        maximumLineCount: 1
        text: root.name
        font.weight: Font.Bold
    }
}
