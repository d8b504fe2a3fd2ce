#pragma once

#include "app/ui/assembly/assembly_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/core/kds_focus.h"
#include "app/ui/core/screen_follower.h"
#include "app/ui/assembly/assembly_menu.h"

// The assembly point's state: the cards, the counts of the top bar, the strips; a card redraws
// when its order turns late. Lives as long as the assembly screen is shown.
class AssemblyModel : public ScreenFollower
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AssemblyListModel *cards READ cards CONSTANT)
    Q_PROPERTY(int ordersCount READ ordersCount NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
    Q_PROPERTY(int redraws READ redraws NOTIFY redrawn)

public:
    explicit AssemblyModel(QObject *parent = nullptr);
    ~AssemblyModel() override;

    AssemblyListModel *cards() const { return m_cards; }
    int ordersCount() const { return m_cards->rowCount(); }
    QString countsText() const { return m_countsText; }
    QString message() const { return m_message; }
    bool online() const { return m_online; }
    QString offlineText() const { return m_offlineText; }
    int redraws() const { return m_redraws; }

    // A tap on an item line: checks an unchecked line, unchecks a checked one; nothing when locked.
    Q_INVOKABLE void tapLine(const QString &orderId, const QString &itemId);
    // The ready button; nothing unless the order may be marked ready.
    Q_INVOKABLE void readyForPickup(const QString &orderId);
    // The menu of a card (owned by the caller's engine), or null when the card is gone.
    Q_INVOKABLE AssemblyMenu *cardMenu(const QString &orderId);

    // Where the focus goes once `control` of `card` is done or gone, and the first control of the
    // card at a row: {row, key}, row -1 when nowhere.
    Q_INVOKABLE QVariantMap focusAfter(const QString &card, const QString &control) const;
    Q_INVOKABLE QVariantMap focusOf(int row) const;
    // A key of the key map (KdsKeyAction and place) on the row of orders scrolled to `contentX`
    // (cards `cardWidth` wide, `spacing` apart), the focus on `focusedControl` of `focusedCard`:
    // does what is the model's (ticking the focused line, marking the order ready, undo) and gives
    // what is the view's: {kind: "focus" | "page" | "menu" | "", row, key, orderId}.
    Q_INVOKABLE QVariantMap keyAction(int action, int place, const QString &focusedCard, const QString &focusedControl,
                                      double contentX, double viewWidth, double cardWidth, double spacing);
    // The orders as the focus sees them: the lines that may be tapped, the ready button while it
    // may be pressed, else the menu button.
    QList<FocusCard> focusCards() const;

    void redraw();

signals:
    void changed();
    void redrawn();

protected:
    void follow() override;

private:
    const AssemblyOrder *order(const QString &orderId) const;

    AssemblyListModel *m_cards;
    // The cards shown, and the focus's view of them with where the ones gone were.
    QList<AssemblyCardView> m_shown;
    QList<FocusCard> m_focusBefore;
    QString m_countsText;
    QString m_message;
    bool m_online = true;
    QString m_offlineText;
    int m_redraws = 0;
    QTimer m_lateTimer;
};
