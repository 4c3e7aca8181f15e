#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

class MiniAppWebPage;

// The place on the mini-app screen where an app's page shows. Given the app (a map with "id",
// "folder", "entry" and "permissions", as the island's root view hands it over) it shows
// the app's parked page again, without a reload, or makes and loads a new one; when the app
// changes or the screen goes, the page is parked and keeps running. `host` is the island the
// page's bridge serves. Esc while the page has the keyboard is the island's, as everywhere in
// it: the web engine would keep it from the window's shortcut.
class MiniAppWebViewSlot : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QObject *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(MiniAppWebPage *page READ page NOTIFY pageChanged)

public:
    explicit MiniAppWebViewSlot(QQuickItem *parent = nullptr);
    ~MiniAppWebViewSlot() override;

    QVariantMap app() const { return m_app; }
    void setApp(const QVariantMap &app);
    QObject *host() const { return m_host; }
    void setHost(QObject *host);
    MiniAppWebPage *page() const { return m_page; }

Q_SIGNALS:
    void appChanged();
    void hostChanged();
    void pageChanged();
    // Esc (without modifiers) was pressed while the page had the keyboard.
    void escapePressed();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString appId() const;
    void show();
    void park();
    void fit();
    // Gives the page shown the keyboard once the slot can take it (in a window, enabled, shown).
    void giveKeyboard();
    // The window the slot left lets go of the keyboard the page had.
    void takeKeyboardBack(QQuickWindow *window);

    QVariantMap m_app;
    QPointer<QObject> m_host;
    QPointer<MiniAppWebPage> m_page;
    QPointer<QQuickWindow> m_window; // whose keys are watched for Esc
    bool m_leaving = false;
    // the page shown has not had the keyboard yet
    bool m_keyboardDue = false;
};
