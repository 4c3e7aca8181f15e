#pragma once

#include "LLM/ChatTypes.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class NotchViewModel;

// The rules of the answer screen (AnswerScreen.qml): the header with the question and, while
// the answer streams, its status and spinner; the answer's text column; the copy button; the card
// slot; the error line; the chips of the sources the text does not link itself; whether the body
// scrolls and follows the streamed text.
class AnswerScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(NotchViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(bool streaming READ streaming NOTIFY changed)
    Q_PROPERTY(bool showsStatus READ showsStatus NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString answer READ answer NOTIFY answerChanged)
    Q_PROPERTY(double textWidth READ textWidth NOTIFY changed)
    Q_PROPERTY(bool copyVisible READ copyVisible NOTIFY changed)
    Q_PROPERTY(QString copyIcon READ copyIcon NOTIFY changed)
    Q_PROPERTY(QString copyTooltip READ copyTooltip NOTIFY changed)
    Q_PROPERTY(bool copyEnabled READ copyEnabled NOTIFY changed)
    Q_PROPERTY(bool showsThumbnail READ showsThumbnail NOTIFY changed)
    Q_PROPERTY(bool hasCard READ hasCard NOTIFY changed)
    Q_PROPERTY(QJsonObject card READ card NOTIFY changed)
    // the card view of the widget cards, once they are part of the program
    Q_PROPERTY(QUrl cardViewUrl READ cardViewUrl CONSTANT)
    Q_PROPERTY(bool showsError READ showsError NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // [{url, label, tooltip}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool needsScroll READ needsScroll NOTIFY changed)
    Q_PROPERTY(bool hoveringAnswer READ hoveringAnswer WRITE setHoveringAnswer NOTIFY
                   hoveringAnswerChanged)
    Q_PROPERTY(bool autoScrollEnabled READ autoScrollEnabled NOTIFY hoveringAnswerChanged)
    // Whether the scrolling body shows the text's end and follows it as it grows (the view tells).
    Q_PROPERTY(bool followingEnd READ followingEnd WRITE setFollowingEnd NOTIFY followingEndChanged)
    // What the scrolling body scrolls to the text's end on, each time it changes: a new piece of
    // the answer, unless the body follows the end by itself (it does, while the pointer is away),
    // and the pointer leaving a body that follows the end. Scrolling away from the end asks
    // nothing.
    Q_PROPERTY(int scrollTrigger READ scrollTrigger NOTIFY scrollTriggerChanged)

public:
    struct Chip
    {
        QString url;
        QString label;
        QString tooltip;

        friend bool operator==(const Chip &, const Chip &) = default;
    };

    // The sources that get chips: none when the answer links a web page itself; otherwise the
    // sources whose URL begins with "http", each URL once (the first source wins), in order.
    static QList<SourceLink> orphanSourceChips(const QString &answer,
                                               const QList<SourceLink> &sources);
    static QList<SourceLink> orphanSourceChips(bool answerLinksWebPage,
                                               const QList<SourceLink> &sources);
    // The chips of those sources: only URLs of a web scheme that parse.
    static QList<Chip> chipsFor(const QList<SourceLink> &sources);

    explicit AnswerScreenModel(QObject *parent = nullptr);

    NotchViewModel *viewModel() const { return m_vm; }
    void setViewModel(NotchViewModel *vm);

    QString question() const;
    bool streaming() const;
    bool showsStatus() const;
    QString status() const;
    QString answer() const;
    // See AskPipeline::answerRevision().
    quint64 answerRevision() const;
    double textWidth() const;
    bool copyVisible() const;
    QString copyIcon() const;
    QString copyTooltip() const;
    bool copyEnabled() const;
    bool showsThumbnail() const;
    bool hasCard() const;
    QJsonObject card() const;
    QUrl cardViewUrl() const;
    bool showsError() const;
    QString errorMessage() const;
    QList<Chip> chipList() const;
    QVariantList chips() const;
    bool needsScroll() const;
    bool hoveringAnswer() const { return m_hoveringAnswer; }
    void setHoveringAnswer(bool hovering);
    bool autoScrollEnabled() const { return !m_hoveringAnswer; }
    bool followingEnd() const { return m_followingEnd; }
    void setFollowingEnd(bool following);
    // A count of those asks: a piece that arrives while the body follows the end asks nothing of
    // the view (a view holding on to the text itself would make each new piece copy all of it).
    int scrollTrigger() const { return m_scrollTrigger; }

    Q_INVOKABLE void copy();
    // a link of the text, a chip or the thumbnail's page
    Q_INVOKABLE void openLink(const QUrl &url);
    Q_INVOKABLE void openCard();
    Q_INVOKABLE void updateCard(const QJsonObject &card);
    // The card view's height as laid out, for the card shown now.
    Q_INVOKABLE void reportCardHeight(double height);

Q_SIGNALS:
    void viewModelChanged();
    void changed();
    void answerChanged();
    void hoveringAnswerChanged();
    void followingEndChanged();
    void scrollTriggerChanged();

private:
    // The views hear of a change only when one of the screen's values changed.
    void refresh();
    QVariantList values() const;
    void askForTheEnd();

    QPointer<NotchViewModel> m_vm;
    bool m_hoveringAnswer = false;
    bool m_followingEnd = false;
    int m_scrollTrigger = 0;
    QVariantList m_values;
};
