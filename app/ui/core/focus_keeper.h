#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/core/key_map.h"

class QQuickWindow;

// Keeps the keyboard focus of a working screen: it notes the control of the page that has the
// focus (and the card it is in, a card being an item whose objectName begins with `cardPrefix`),
// and when the focus leaves the page for nothing (its control went, was disabled, a sheet closed)
// it puts it back: on the control that had it while that is still there and enabled, else, after
// a control outside the cards (the undo button), on the card control the cook was at, else it
// asks the page through `lost` where it goes. While no sheet is open it takes the keys of the key
// map before any control does and reports them as `keyAction`.
class FocusKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)
    // The window's focused item, bound by the page (`Window.activeFocusItem`), so that the keeper
    // follows it only while the page's bindings live.
    Q_PROPERTY(QQuickItem *focusItem READ focusItem WRITE setFocusItem NOTIFY focusItemChanged)
    Q_PROPERTY(KdsScreen *screen READ screen WRITE setScreen NOTIFY pageChanged)
    Q_PROPERTY(QString cardPrefix READ cardPrefix WRITE setCardPrefix NOTIFY pageChanged)
    // Which screen's meanings the keys have: KdsKeyMap::Screen (0 station, 1 assembly point).
    Q_PROPERTY(int keyScreen READ keyScreen WRITE setKeyScreen NOTIFY pageChanged)
    // The card and the control of it the focus is in, or was in last; empty before any.
    Q_PROPERTY(QString focusedCard READ focusedCard NOTIFY focusChanged)
    Q_PROPERTY(QString focusedControl READ focusedControl NOTIFY focusChanged)

public:
    explicit FocusKeeper(QObject *parent = nullptr);
    ~FocusKeeper() override;

    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);
    KdsScreen *screen() const { return m_screen; }
    void setScreen(KdsScreen *screen);
    QString cardPrefix() const { return m_cardPrefix; }
    void setCardPrefix(const QString &prefix);
    int keyScreen() const { return int(m_keyScreen); }
    void setKeyScreen(int screen);
    QQuickItem *focusItem() const { return m_focusItem; }
    void setFocusItem(QQuickItem *item);
    QString focusedCard() const { return m_card; }
    QString focusedControl() const { return m_control; }

    // Focuses the page's control of that objectName when it is shown and enabled; otherwise false,
    // and it is tried again for half a second (a view being laid out makes its rows a moment later).
    Q_INVOKABLE bool focusKey(const QString &key);
    // Puts the focus back on the card control the cook was at last (after a control outside the
    // cards did its work, such as undo).
    Q_INVOKABLE void back();
    // The window's focus is on the page's control of that objectName.
    Q_INVOKABLE bool holds(const QString &key) const;
    // The page's item of that objectName, or null.
    QQuickItem *find(const QString &key) const;

signals:
    void pageChanged();
    void focusChanged();
    void focusItemChanged();
    // The focus left the page and neither its control nor the card control before it is there:
    // the page puts it where its rules say (`card` and `control` the last card control focused).
    void lost(const QString &card, const QString &control);
    // A key of the key map was pressed while no sheet is open (KdsKeyAction, and the place).
    void keyAction(int action, int place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attach();
    void focusMoved();
    void restore();
    void tryWanted();
    bool inSheet(const QQuickItem *item) const;
    bool sheetOpen() const;

    QPointer<QQuickItem> m_page;
    QPointer<KdsScreen> m_screen;
    QPointer<QQuickWindow> m_window;
    QString m_cardPrefix;
    KdsKeyMap::Screen m_keyScreen = KdsKeyMap::Screen::Station;
    QPointer<QQuickItem> m_focusItem;
    // The control that had the focus last, and the last one inside a card.
    QPointer<QQuickItem> m_item;
    QPointer<QQuickItem> m_cardItem;
    QString m_card;
    QString m_control;
    bool m_restoring = false;
    int m_waits = 0;
    QString m_wanted;
    int m_wantedTries = 0;
    QTimer m_wantedTimer;
};
