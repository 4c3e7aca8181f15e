#include "UpdaterUserDriver.h"

#include <QCoroSignal>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Resolves once per offer: when the dialog finishes, or is destroyed without finishing.
class OfferOutcome : public QObject
{
    Q_OBJECT

public:
    explicit OfferOutcome(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this,
                [this](int result) { decide(result == QDialog::Accepted); });
        connect(dialog, &QObject::destroyed, this, [this] { decide(false); });
    }

Q_SIGNALS:
    void decided(bool install);

private:
    void decide(bool install)
    {
        if (m_decided)
            return;
        m_decided = true;
        Q_EMIT decided(install);
    }
    bool m_decided = false;
};

} // namespace

DialogUpdaterUserDriver::~DialogUpdaterUserDriver()
{
    delete m_dialog.data();
}

void DialogUpdaterUserDriver::replaceDialog(QDialog *dialog)
{
    if (m_dialog) {
        m_dialog->reject(); // a waiting offer resolves as declined
        m_dialog->deleteLater();
    }
    m_dialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DialogUpdaterUserDriver::showUpToDate(const QString &currentVersion)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Software Update"),
                                QStringLiteral("You're up to date!"), QMessageBox::Ok);
    box->setInformativeText(
        QStringLiteral("Brimlet %1 is the newest version available.").arg(currentVersion));
    replaceDialog(box);
}

void DialogUpdaterUserDriver::showError(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Software Update"),
                                QStringLiteral("Brimlet could not update."), QMessageBox::Ok);
    box->setInformativeText(message);
    replaceDialog(box);
}

QCoro::Task<bool> DialogUpdaterUserDriver::offerUpdate(UpdateRelease release, QString currentVersion)
{
    auto *dialog = new QDialog;
    dialog->setWindowTitle(QStringLiteral("Software Update"));
    dialog->resize(480, 360);
    auto *layout = new QVBoxLayout(dialog);
    auto *headline = new QLabel(QStringLiteral("A new version of Brimlet is available!"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    layout->addWidget(headline);
    auto *detail = new QLabel(QStringLiteral("Brimlet %1 is available — you have %2. Would you "
                                             "like to install it now?")
                                  .arg(release.version, currentVersion));
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    auto *notes = new QPlainTextEdit(release.notes);
    notes->setReadOnly(true);
    layout->addWidget(notes, 1);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Install Update"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    OfferOutcome outcome(dialog);
    replaceDialog(dialog);
    co_return co_await qCoro(&outcome, &OfferOutcome::decided);
}

QString SystemPackageInstaller::install(const QString &packagePath)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(packagePath)))
        return {};
    return QStringLiteral("No package installer is set up to open %1. Install it with: "
                          "sudo apt install %1")
        .arg(packagePath);
}

#include "UpdaterUserDriver.moc"
