#include "QmlWindow.h"

#include "Platform/Process/Logging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace QmlWindow {

QQmlEngine &engine()
{
    static QQmlEngine *shared = [] {
        auto *created = new QQmlEngine; // lives as long as the windows it made
        created->addImportPath(QStringLiteral("qrc:/"));
        return created;
    }();
    return *shared;
}

QQuickWindow *create(const QString &url, const QVariantMap &properties)
{
    QQmlComponent component(&engine(), QUrl(url));
    // creating from a component that did not load crashes Qt 6.4 instead of failing
    if (!component.isReady()) {
        qCWarning(lcApp, "Brimlet: cannot build the window %s: %s", qPrintable(url),
                  qPrintable(component.errorString()));
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCWarning(lcApp, "Brimlet: cannot build the window %s: %s", qPrintable(url),
                  qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    // Qt 6.4 builds a new window's controls from the palette the style started with; the
    // application's palette may have changed since (the desktop turned dark).
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(window, &paletteChange);
    return window;
}

} // namespace QmlWindow
