import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brimlet.Onboarding

// The first-run window: a short welcome and the way to the settings.
Window {
    id: window

    required property OnboardingWindowController controller

    title: "Brimlet"
    width: 560
    height: 720
    color: "white"

    DragHandler {
        onActiveChanged: if (active) window.startSystemMove()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 96
        spacing: 18

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Welcome to Brimlet"
            color: "#111111"
            font.pixelSize: 30
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: "#444444"
            font.pixelSize: 16
            // While a finished window is torn down its controller reads as null.
            text: "Press " + (window.controller ? window.controller.hotkeyText : "")
                  + " anywhere to open the island, then ask a question. Add your Anthropic API key in Settings to get answers."
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Open Settings"
            onClicked: window.controller.finish(true)
        }
    }
}
