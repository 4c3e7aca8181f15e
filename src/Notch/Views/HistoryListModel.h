#pragma once

#include "Storage/HistorySessionGrouping.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

class NotchViewModel;

// The history screen's list: the stored answers grouped into ask sessions, newest first. A
// session of one question is one entry row; a longer one is a card whose head shows its first
// question, with a chevron that lists the follow-ups below it, indented. Rows open their entry,
// and their context menu deletes the entry or (on a card's head) the whole session.
//
// Which cards are open is the list's own state: it starts empty with the screen and follows the
// sessions through every change of the history.
class HistoryListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY entriesChanged)
    // the row to bring to the top when the screen appears, -1 for the top of the list
    Q_PROPERTY(int anchorRow READ anchorRow NOTIFY entriesChanged)
    // a failed write of history.json after a delete or a clear
    Q_PROPERTY(QString writeError READ writeError NOTIFY writeErrorChanged)

public:
    enum class RowKind { Entry, SessionHead, FollowUp };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        EntryIdRole,
        SessionIdRole,
        QuestionRole,
        PreviewRole,
        ExpandedRole,
        ChevronIconRole,
        ChevronTooltipRole,
        IndentRole,
        MenuRole, // [{title, action}], the context menu's items, all destructive
    };

    enum class MenuAction { DeleteEntry, DeleteSession };
    Q_ENUM(MenuAction)

    struct Row
    {
        RowKind kind = RowKind::Entry;
        HistoryEntry entry;
        QUuid sessionId;
        int followUpCount = 0;
    };

    static inline const QString writeErrorText = QStringLiteral("The history could not be saved.");

    explicit HistoryListModel(QObject *parent = nullptr);

    NotchViewModel *viewModel() const { return m_vm; }
    void setViewModel(NotchViewModel *vm);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    bool isEmpty() const { return m_groups.isEmpty(); }
    int anchorRow() const;
    QString writeError() const { return m_writeError; }
    // "3 follow-ups", "1 follow-up"
    static QString followUpsText(int count);

    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void toggleExpanded(int row);
    Q_INVOKABLE void trigger(int row, HistoryListModel::MenuAction action);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void viewModelChanged();
    void entriesChanged();
    void writeErrorChanged();

private:
    void rebuild();
    void setWriteResult(bool written);

    QPointer<NotchViewModel> m_vm;
    QList<HistorySessionGroup> m_groups;
    QList<Row> m_rows;
    QSet<QUuid> m_expanded;
    QString m_writeError;
};
