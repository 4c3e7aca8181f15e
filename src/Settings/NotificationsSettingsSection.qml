import QtQuick
import QtQuick.Controls
import Brimlet.Settings

// "Notifications": whether reminders and mini-app alerts can be shown, and the one action that
// helps. The rules are NotificationsSettingsSectionModel's.
SettingsSection {
    id: section

    required property NotificationsSettingsSectionModel model

    title: section.model.header

    SymbolLabel {
        objectName: "notificationStatus"
        symbol: section.model.symbol
        text: section.model.headline
    }
    SettingsCaption {
        text: section.model.hint
    }
    FormButton {
        objectName: "notificationButton"
        visible: section.model.showsButton
        text: section.model.buttonTitle
        highlighted: true
        enabled: !section.model.busy
        onClicked: section.model.press()
    }
}
