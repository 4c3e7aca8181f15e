#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

// Sizes of the settings window's text that follow the desktop's font: the caption under a
// control is a step smaller than the text around it.
class SettingsLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(double captionPointSize READ captionPointSize NOTIFY fontsChanged)
    // Red text for what failed or removes something, readable on the window's colour.
    // (A colour name: the QML tools know no colour type of a C++ module.)
    Q_PROPERTY(QString errorColor READ errorColorName NOTIFY paletteChanged)

public:
    static constexpr double CaptionScale = 0.88;

    explicit SettingsLook(QObject *parent = nullptr);

    // A step below the size of `base` in points (never below 7).
    static double captionPointSize(const QFont &base);
    // A step below the application's font.
    double captionPointSize() const;

    static QColor errorColor(const QPalette &palette);
    QString errorColorName() const;

Q_SIGNALS:
    void fontsChanged();
    void paletteChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
