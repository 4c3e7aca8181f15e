/*
 * Builds the texts for each kind of updater window and passes on the user's answer once. The
 * factories fill in the fields before returning the object, which lets the properties be CONSTANT.
 * The objects are created without a parent, so their lifetime is up to the caller.
 */
#include "UpdateDialog.h"

UpdateDialog *UpdateDialog::upToDate(const QString &currentVersion)
{
    auto *dialog = new UpdateDialog;
    dialog->m_headline = QStringLiteral("You're up to date!");
    dialog->m_detail
        = QStringLiteral("Brimlet %1 is the newest version available.").arg(currentVersion);
    return dialog;
}

UpdateDialog *UpdateDialog::error(const QString &message)
{
    auto *dialog = new UpdateDialog;
    dialog->m_headline = QStringLiteral("Brimlet could not update.");
    dialog->m_detail = message;
    dialog->m_warning = true;
    return dialog;
}

UpdateDialog *UpdateDialog::offer(const QString &version, const QString &currentVersion,
                                  const QString &notes)
{
    auto *dialog = new UpdateDialog;
    dialog->m_headline = QStringLiteral("A new version of Brimlet is available!");
    // The two-argument arg() fills both places in one pass, so a "%2" inside the version text
    // would not be replaced.
    dialog->m_detail = QStringLiteral("Brimlet %1 is available — you have %2. Would you like to "
                                      "install it now?")
                           .arg(version, currentVersion);
    dialog->m_notes = notes;
    dialog->m_acceptText = QStringLiteral("Install Update");
    dialog->m_rejectText = QStringLiteral("Later");
    return dialog;
}

void UpdateDialog::finish(bool accepted)
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that closes the window and thereby calls finish() again
    // does not cause a second answer.
    m_finished = true;
    Q_EMIT finished(accepted);
}
