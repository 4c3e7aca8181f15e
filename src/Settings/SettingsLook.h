#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

// What the settings window draws beyond its style's controls, following the desktop's font and
// colours: the caption under a control a step smaller than the text around it, the red of what
// failed or removes something, and the frame that shows where the keyboard is.
class SettingsLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(double captionPointSize READ captionPointSize NOTIFY fontsChanged)
    // (Colours as names: the QML tools know no colour type of a C++ module.)
    // Red text for what failed, readable on the window's colour.
    Q_PROPERTY(QString errorColor READ errorColorName NOTIFY paletteChanged)
    // The red title of a button that removes something, readable on the button.
    Q_PROPERTY(QString destructiveColor READ destructiveColorName NOTIFY paletteChanged)
    // The keyboard's frame, drawn around a control on the window's colour.
    Q_PROPERTY(QString focusColor READ focusColorName NOTIFY paletteChanged)

public:
    static constexpr double CaptionScale = 0.88;

    explicit SettingsLook(QObject *parent = nullptr);

    // A step below the size of `base` in points (never below 7).
    static double captionPointSize(const QFont &base);
    // A step below the application's font.
    double captionPointSize() const;

    static QColor errorColor(const QPalette &palette);
    static QColor destructiveColor(const QPalette &palette);
    static QColor focusColor(const QPalette &palette);
    QString errorColorName() const;
    QString destructiveColorName() const;
    QString focusColorName() const;

Q_SIGNALS:
    void fontsChanged();
    void paletteChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
