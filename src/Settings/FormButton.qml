import QtQuick
import QtQuick.Controls

// A push button of the settings forms, with room around its title.
Button {
    horizontalPadding: 12
}
