/*
 * Shows the updater's messages and offers in a single QML window and opens downloaded packages
 * with the desktop. All three kinds of dialog go through show(), which replaces the window on
 * screen and ties the dialog's life to the new one. For an offer, OfferOutcome turns the dialog's
 * answer or its disappearance into one signal that offerUpdate() awaits.
 */
#include "UpdaterUserDriver.h"

#include "UpdateDialog.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QWindow>

namespace {

const QUrl DialogView(QStringLiteral("qrc:/updates/UpdateDialog.qml"));

// Resolves once per offer: when the dialog is answered, or goes without an answer.
class OfferOutcome : public QObject
{
    Q_OBJECT

public:
    explicit OfferOutcome(UpdateDialog *dialog)
    {
        connect(dialog, &UpdateDialog::finished, this, &OfferOutcome::decide);
        // A dialog destroyed along with its window counts as declined.
        connect(dialog, &QObject::destroyed, this, [this] { decide(false); });
    }

Q_SIGNALS:
    void decided(bool install);

private:
    void decide(bool install)
    {
        // The first answer wins: after an accepted offer the window deletes the dialog, and the
        // false sent by its destruction must not follow.
        if (m_decided)
            return;
        m_decided = true;
        Q_EMIT decided(install);
    }
    bool m_decided = false;
};

} // namespace

DialogUpdaterUserDriver::DialogUpdaterUserDriver() = default;

DialogUpdaterUserDriver::~DialogUpdaterUserDriver()
{
    // Runs before the members are destroyed, so the window goes while the engine that created it
    // still exists. The pointer is null if the window is already gone.
    delete m_window.data();
}

void DialogUpdaterUserDriver::show(UpdateDialog *dialog)
{
    if (m_window) {
        if (m_dialog)
            m_dialog->finish(false); // a waiting offer resolves as declined
        m_window->deleteLater();
    }
    // The engine comes with the first of these windows: most runs never show one.
    if (!m_engine)
        m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get(), DialogView);
    QObject *view = component.createWithInitialProperties(
        {{QStringLiteral("dialog"), QVariant::fromValue<QObject *>(dialog)}});
    auto *window = qobject_cast<QWindow *>(view);
    // Covers both a view that could not be created, where deleting null does nothing, and a root
    // object that is not a window.
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        delete view;
        dialog->finish(false);
        delete dialog;
        return;
    }
    // From here on the window owns the dialog and takes it along when it is deleted.
    dialog->setParent(window);
    // Qt 6.4 builds a new window's controls from the palette the controls' style started with;
    // the desktop may have turned dark or light since.
    QEvent paletteChange(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(window, &paletteChange);
    QObject::connect(dialog, &UpdateDialog::finished, window, [window] {
        window->close();
        window->deleteLater();
    });
    m_window = window;
    m_dialog = dialog;
    window->show();
    window->raise();
    window->requestActivate();
}

void DialogUpdaterUserDriver::showUpToDate(const QString &currentVersion)
{
    show(UpdateDialog::upToDate(currentVersion));
}

void DialogUpdaterUserDriver::showError(const QString &message)
{
    show(UpdateDialog::error(message));
}

QCoro::Task<bool> DialogUpdaterUserDriver::offerUpdate(UpdateRelease release,
                                                       QString currentVersion)
{
    UpdateDialog *dialog = UpdateDialog::offer(release.version, currentVersion, release.notes);
    OfferOutcome outcome(dialog);
    show(dialog);
    co_return co_await qCoro(&outcome, &OfferOutcome::decided);
}

QString SystemPackageInstaller::install(const QString &packagePath)
{
    // True means only that the desktop accepted the request to open the file, not that the package
    // was installed.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(packagePath)))
        return {};
    return QStringLiteral("No package installer is set up to open %1. Install it with: "
                          "sudo apt install %1")
        .arg(packagePath);
}

#include "UpdaterUserDriver.moc"
