#pragma once

#include <QString>
#include <QVariantMap>

class QQmlEngine;
class QQuickWindow;

namespace QmlWindow {

// The engine the program's own windows (settings, onboarding) share.
QQmlEngine &engine();

// Creates the Window declared in a QML file of ours ("qrc:/Brimlet/Settings/SettingsWindow.qml")
// with its required properties set. Returns null, after logging the QML errors, when the file
// does not load.
QQuickWindow *create(const QString &url, const QVariantMap &properties);

} // namespace QmlWindow
