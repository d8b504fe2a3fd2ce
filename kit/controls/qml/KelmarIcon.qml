import QtQuick
import Kelmar.Controls

// One of the kit's drawn icons in a colour; equal icons share one image.
Image {
    property string name
    property color color: KelmarStyle.ink
    property real size: 24
    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: name.length > 0 ? "image://kelmaricon/" + name + "/" + color.toString().slice(1) : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
