/*
 * Builds a scene's view from QML inside a window of fixed size and grabs frames from it at moments
 * the caller picks. The constructor leaves the reason in the error text when a stage fails, and
 * without a scene renderAt() returns a null image. Callers show the window first, then ask for
 * frames in rising order of time, as the scene's clock ignores an earlier moment.
 */
#include "DemoSceneRenderer.h"

#include "DemoScene.h"

#include "Settings/QmlWindow.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

DemoSceneRenderer::DemoSceneRenderer(const QString &sceneFile, QSize size, QPoint position)
    : m_window(std::make_unique<QQuickWindow>())
{
    m_window->setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setColor(Qt::black);
    m_window->setGeometry(QRect(position, size));
    m_window->setMinimumSize(size);
    m_window->setMaximumSize(size);

    QQmlComponent component(&QmlWindow::engine(),
                            QUrl(QStringLiteral("qrc:/Brimlet/Onboarding/") + sceneFile));
    // creating from a component that did not load crashes Qt 6.4 instead of failing
    if (!component.isReady()) {
        m_error = component.errorString();
        return;
    }
    // the recording moves the scene's clock itself
    QObject *object = component.createWithInitialProperties({{QStringLiteral("live"), false}});
    m_root = qobject_cast<QQuickItem *>(object);
    if (!m_root) {
        m_error = component.errorString();
        // Either null or an object that is no visual item, which nothing else owns yet.
        delete object;
        return;
    }
    // The window deletes the item as its QObject parent, so the engine's garbage collector must
    // leave it alone; the content item as visual parent only gets it drawn.
    QQmlEngine::setObjectOwnership(m_root, QQmlEngine::CppOwnership);
    m_root->setParentItem(m_window->contentItem());
    m_root->setParent(m_window.get());
    m_root->setSize(size);
    m_scene = qobject_cast<DemoScene *>(m_root->property("scene").value<QObject *>());
    if (!m_scene)
        m_error = QStringLiteral("%1 has no demo scene").arg(sceneFile);
}

DemoSceneRenderer::~DemoSceneRenderer()
{
    if (m_window)
        m_window->hide();
}

bool DemoSceneRenderer::show(int timeoutMs)
{
    m_window->show();
    QElapsedTimer waited;
    waited.start();
    // Exposure arrives as an event, so the event loop runs in slices of 5 ms between looks.
    while (!m_window->isExposed() && waited.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_window->isExposed();
}

QImage DemoSceneRenderer::renderAt(DemoTime time)
{
    if (!m_scene)
        return {};
    m_scene->advanceTo(time);
    return m_window->grabWindow();
}
