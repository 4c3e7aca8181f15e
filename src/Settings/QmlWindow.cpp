#include "QmlWindow.h"

#include "Platform/Process/Logging.h"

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
    QObject *object = component.createWithInitialProperties(properties);
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCWarning(lcApp, "Brimlet: cannot build the window %s: %s", qPrintable(url),
                  qPrintable(component.errorString()));
        delete object;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    return window;
}

} // namespace QmlWindow
