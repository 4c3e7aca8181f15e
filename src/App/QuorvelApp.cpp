/*
 * Creates the program's top objects and connects them: the menu is built from the delegate and the
 * updater, and attach() leads another launch's requests to the delegate. launch() makes its
 * connections first and only queues the delegate's own launch, so the signals of that launch find
 * their receivers in place.
 */
#include "QuorvelApp.h"

#include "AppDelegate.h"
#include "MenuContent.h"
#include "Platform/Process/SingleInstance.h"
#include "Updates/AppUpdater.h"

#include <QCoreApplication>

QuorvelApp::QuorvelApp(GlobalHotkey *hotkey, QObject *parent)
    : QObject(parent)
    , m_updaterController(&AppUpdater::shared().controller())
    , m_appDelegate(std::make_unique<AppDelegate>(hotkey))
    , m_menu(std::make_unique<MenuContent>(m_appDelegate.get(), m_updaterController->updater()))
{
}

// Members are destroyed in reverse order of declaration, so the menu goes before the delegate it
// was given.
QuorvelApp::~QuorvelApp() = default;

void QuorvelApp::attach(SingleInstance &instance)
{
    AppDelegate *delegate = m_appDelegate.get();
    connect(&instance, &SingleInstance::actionRequested, delegate, &AppDelegate::handleAction);
    connect(&instance, &SingleInstance::activateRequested, delegate, &AppDelegate::activate);
    // A request to open something is treated like a plain activation.
    connect(&instance, &SingleInstance::openRequested, delegate, &AppDelegate::activate);
}

void QuorvelApp::launch(const QString &action)
{
    AppDelegate *delegate = m_appDelegate.get();
    if (!action.isEmpty()) {
        // The action waits until the launch has finished, and the single-shot connection keeps a
        // later emission from running it again. It is captured by value because the caller's
        // string may be gone by then.
        connect(
            delegate, &AppDelegate::launchFinished, delegate,
            [delegate, action] { delegate->handleAction(action); }, Qt::SingleShotConnection);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, delegate, &AppDelegate::applicationWillTerminate);
    // QCoreApplication::exit() has no effect before the event loop runs; queued, a request made
    // that early is still carried out once the loop starts.
    connect(delegate, &AppDelegate::terminationRequested, qApp, &QCoreApplication::exit,
            Qt::QueuedConnection);
    // The tray's icon and menu come once the island has shown its first frame.
    if (AppDelegate::developerModeRequested())
        m_menu->show();
    else
        connect(delegate, &AppDelegate::servicesStarted, m_menu.get(), &MenuContent::show,
                Qt::SingleShotConnection);
    QMetaObject::invokeMethod(delegate, &AppDelegate::applicationDidFinishLaunching,
                              Qt::QueuedConnection);
}
