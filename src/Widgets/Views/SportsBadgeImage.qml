import QtQuick

// A team's badge: the whole badge fitted into a square, "shield.fill" without one.
WidgetCachedImage {
    property url badgeURL
    property real badgeSize: 48

    url: badgeURL
    size: badgeSize
    fill: false
    cornerRadius: 0
    placeholderSystemName: "shield.fill"
}
