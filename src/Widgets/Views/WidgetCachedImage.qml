import QtQuick
import Brimlet.Widgets.Views
import Brimlet.Chrome

// A card's remote picture in a fixed box (or one filling the width), rounded: the picture once
// loaded, a spinner while its bytes are on their way, the placeholder symbol without one.
Item {
    id: box

    property url url
    property real size: 36
    // 0 means "not set": the box then uses `size`
    property real boxWidth: 0
    property real boxHeight: 0
    property bool fill: true
    property real cornerRadius: 0
    property string placeholderSystemName: "photo"
    property bool fillWidth: false

    readonly property real heightValue: boxHeight > 0 ? boxHeight : size
    readonly property real widthValue: boxWidth > 0 ? boxWidth : size
    readonly property int status: picture.status

    // a width-filling box takes the width its layout gives it
    implicitWidth: fillWidth ? 0 : widthValue
    implicitHeight: heightValue

    WidgetCachedImageItem {
        id: picture
        anchors.fill: parent
        url: box.url
        contentMode: box.fill ? WidgetCachedImageItem.Fill : WidgetCachedImageItem.Fit
        cornerRadius: box.cornerRadius
    }

    IslandBusySpinner {
        anchors.centerIn: parent
        width: 14
        height: 14
        visible: picture.status === WidgetCachedImageItem.Loading
    }

    IslandIcon {
        readonly property real side: picture.placeholderSize(
                                         box.widthValue, box.heightValue, box.fillWidth)
        anchors.centerIn: parent
        width: side
        height: side
        visible: picture.status === WidgetCachedImageItem.Failed
        name: box.placeholderSystemName
        color: IslandStyle.tertiary
    }
}
