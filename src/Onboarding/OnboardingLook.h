#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

// The colours of the first-run window around its demo scenes, from the application's palette:
// the page in the desktop's view colour (white in a light scheme, dark in a dark one), the
// headline in its text colour, the main button the text colour's capsule, the quieter texts and
// the accent readable at 4.5:1 on what they sit on, and the keyboard's frame at 3:1 on the page.
// (Colours as names: the QML tools know no colour type of a C++ module.)
class OnboardingLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString page READ page NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString mainFill READ mainFill NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
    Q_PROPERTY(QString backFill READ backFill NOTIFY changed)
    Q_PROPERTY(QString backText READ backText NOTIFY changed)
    Q_PROPERTY(QString quietText READ quietText NOTIFY changed)
    Q_PROPERTY(QString currentDot READ currentDot NOTIFY changed)
    Q_PROPERTY(QString otherDot READ otherDot NOTIFY changed)
    Q_PROPERTY(QString noticeFill READ noticeFill NOTIFY changed)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
    Q_PROPERTY(QString accentFill READ accentFill NOTIFY changed)
    Q_PROPERTY(QString accentText READ accentText NOTIFY changed)
    Q_PROPERTY(QString focusFrame READ focusFrame NOTIFY changed)

public:
    // The page's colours for a palette.
    struct Colors
    {
        QColor page;
        QColor headline;
        QColor mainFill;
        QColor mainText;
        QColor backFill;
        QColor backText;
        QColor quietText;
        QColor currentDot;
        QColor otherDot;
        QColor noticeFill;
        QColor noticeText;
        QColor accentFill;
        QColor accentText;
        QColor focusFrame;
    };
    static Colors colors(const QPalette &palette);

    explicit OnboardingLook(QObject *parent = nullptr);

    QString page() const { return name(m_colors.page); }
    QString headline() const { return name(m_colors.headline); }
    QString mainFill() const { return name(m_colors.mainFill); }
    QString mainText() const { return name(m_colors.mainText); }
    QString backFill() const { return name(m_colors.backFill); }
    QString backText() const { return name(m_colors.backText); }
    QString quietText() const { return name(m_colors.quietText); }
    QString currentDot() const { return name(m_colors.currentDot); }
    QString otherDot() const { return name(m_colors.otherDot); }
    QString noticeFill() const { return name(m_colors.noticeFill); }
    QString noticeText() const { return name(m_colors.noticeText); }
    QString accentFill() const { return name(m_colors.accentFill); }
    QString accentText() const { return name(m_colors.accentText); }
    QString focusFrame() const { return name(m_colors.focusFrame); }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString name(const QColor &color) { return color.name(QColor::HexArgb); }

    Colors m_colors;
};
