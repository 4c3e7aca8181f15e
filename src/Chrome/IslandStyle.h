#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The fonts and fills every island screen, card and list shares.
class IslandStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QFont wingNav READ wingNav CONSTANT)
    Q_PROPERTY(QFont wingIcon READ wingIcon CONSTANT)
    Q_PROPERTY(QFont sectionTitle READ sectionTitle CONSTANT)
    Q_PROPERTY(QFont rowTitle READ rowTitle CONSTANT)
    Q_PROPERTY(QFont rowPreview READ rowPreview CONSTANT)
    Q_PROPERTY(QFont rowMeta READ rowMeta CONSTANT)
    Q_PROPERTY(QFont askField READ askField CONSTANT)
    Q_PROPERTY(QFont question READ question CONSTANT)
    Q_PROPERTY(QFont caption READ caption CONSTANT)
    Q_PROPERTY(QFont caption2 READ caption2 CONSTANT)
    Q_PROPERTY(QFont answerBody READ answerBody CONSTANT)
    // a live activity's countdown, a media row's station and track
    Q_PROPERTY(QFont countdown READ countdown CONSTANT)
    Q_PROPERTY(QFont mediaTitle READ mediaTitle CONSTANT)
    Q_PROPERTY(QFont mediaSubtitle READ mediaSubtitle CONSTANT)
    // an open app's name over its page
    Q_PROPERTY(QFont appTitle READ appTitle CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor rowFill READ rowFill CONSTANT)
    Q_PROPERTY(QColor appsRowFill READ appsRowFill CONSTANT)
    // foreground styles of the dark island
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor link READ link CONSTANT)
    Q_PROPERTY(QColor selection READ selection CONSTANT)

public:
    explicit IslandStyle(QObject *parent = nullptr);

    static QFont wingNav();
    static QFont wingIcon();
    static QFont sectionTitle();
    static QFont rowTitle();
    static QFont rowPreview();
    static QFont rowMeta();
    static QFont askField();
    static QFont question();
    static QFont caption();
    static QFont caption2();
    static QFont answerBody();
    static QFont countdown();
    static QFont mediaTitle();
    static QFont mediaSubtitle();
    static QFont appTitle();
    // Loads every font above and draws its common characters once, so that the first text shown
    // in one of them finds the font and its glyphs ready.
    static void prepareFonts();
    static QColor fieldFill();
    static QColor rowFill();
    static QColor appsRowFill();
    static QColor primary();
    static QColor secondary();
    static QColor tertiary();
    static QColor red();
    static QColor orange();
    static QColor link();
    static QColor selection();
};
