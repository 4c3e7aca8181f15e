import QtQuick
import QtQuick.Controls

// Stands in for the onboarding demo scenes until they exist.
Window {
    title: "Brimlet Onboarding Demos"
    width: 560
    height: 320
    color: "white"

    Label {
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "#444444"
        font.pixelSize: 16
        text: "The onboarding demo scenes are not built yet."
    }
}
