import QtQuick
import Brimlet.Chrome
import Brimlet.Notch.Controller
import Brimlet.Notch.Views

// The square preview beside an answer: a plate while the page's image loads, the image once it
// is there (fading in when it was just downloaded), a photo symbol when there is none.
Item {
    id: thumb

    required property NotchViewModel vm
    signal opened(url page)

    readonly property string tooltip: thumbModel.tooltip
    readonly property bool tooltipShown: hover.hovered && tooltip.length > 0

    implicitWidth: 72
    implicitHeight: 72

    AnswerLinkThumbModel {
        id: thumbModel
        kind: thumb.vm.answerLinkPreview.linkPreviewKind
        page: thumb.vm.answerLinkPreview.linkPreviewPage
        image: thumb.vm.answerLinkPreview.linkPreviewImage
        fadesIn: thumb.vm.answerLinkPreview.linkPreviewFadesIn
        onStateKeyChanged: thumb.present()
    }

    function present() {
        fade.stop()
        if (thumbModel.fadeDuration > 0) {
            content.opacity = 0
            fade.start()
        } else {
            content.opacity = 1
        }
    }

    NumberAnimation {
        id: fade
        target: content
        property: "opacity"
        to: 1
        duration: thumbModel.fadeDuration
        easing.type: Easing.InOutQuad
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.08)
    }

    Item {
        id: content
        anchors.fill: parent

        IslandImage {
            anchors.fill: parent
            visible: thumbModel.showsImage
            image: thumbModel.image
            radius: 10
        }
        IslandIcon {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: thumbModel.showsPhoto
            name: "photo"
            color: Qt.rgba(1, 1, 1, 0.45)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
    }

    MouseArea {
        anchors.fill: parent
        enabled: thumbModel.clickable
        cursorShape: Qt.PointingHandCursor
        onClicked: thumb.opened(thumbModel.page)
    }

    // The tooltip shows whether or not the thumbnail takes clicks ("No preview image" for one
    // without an address); the cursor changes only over one that does.
    HoverHandler {
        id: hover
    }

    IslandToolTip {
        shown: thumb.tooltipShown
        text: thumbModel.tooltip
    }
}
