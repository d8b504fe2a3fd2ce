#pragma once

#include "app/ui/station/card_list_model.h"
#include "app/ui/station/dish_list_model.h"
#include "app/ui/station/totals_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CardMenu;
#include "app/ui/core/kds_screen.h"
#include "app/ui/core/kds_focus.h"
#include "app/ui/core/screen_follower.h"

// The station screen's state: the view shown, the cards and the dishes view with its totals, the
// counts of the top bar, the strips; and the one-second timer. Only the view shown is built and
// follows the controller; the other is brought up to date when it is shown (the dishes view is
// emptied while hidden). The timer changes only the timer texts whose value changed, and a card
// whose look changed with the clock. Lives as long as the station screen is shown.
class StationModel : public ScreenFollower
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(CardListModel *cards READ cards CONSTANT)
    Q_PROPERTY(DishListModel *dishRows READ dishRows CONSTANT)
    Q_PROPERTY(TotalsModel *totals READ totals CONSTANT)
    Q_PROPERTY(int ordersCount READ ordersCount NOTIFY changed)
    Q_PROPERTY(int dishesCount READ dishesCount NOTIFY changed)
    Q_PROPERTY(bool showJoinLine READ showJoinLine NOTIFY changed)
    Q_PROPERTY(QString joinLineText READ joinLineText NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString offlineText READ offlineText NOTIFY changed)
    Q_PROPERTY(int redraws READ redraws NOTIFY redrawn)

public:
    // StationMode as the views give it.
    enum Mode { Orders = 0, Dishes = 1 };
    Q_ENUM(Mode)

    explicit StationModel(QObject *parent = nullptr);
    ~StationModel() override;

    int mode() const { return m_mode; }
    void setMode(int mode);
    CardListModel *cards() const { return m_cards; }
    DishListModel *dishRows() const { return m_dishRows; }
    TotalsModel *totals() const { return m_totals; }
    int ordersCount() const { return m_ordersCount; }
    int dishesCount() const { return int(m_dishesCount); }
    bool showJoinLine() const { return m_showJoinLine; }
    // The join-line strip: nobody is on the line, and how a cook joins it.
    QString joinLineText() const { return m_joinLineText; }
    QString message() const { return m_message; }
    bool online() const { return m_online; }
    QString offlineText() const { return m_offlineText; }
    int redraws() const { return m_redraws; }
    // How many card views were built since the model was made (every card once, then only the
    // ones that changed).
    int cardBuilds() const { return m_cardBuilds; }
    bool showsCard(const QString &taskId) const;

    // A tap on a dish row (on a card or in the dishes view); does nothing for a task whose dishes
    // cannot be tapped.
    Q_INVOKABLE void tapDish(const QString &taskId, const QString &itemKey);
    Q_INVOKABLE void orderReady(const QString &taskId);
    // The menu of a card (owned by the caller's engine), or null when the card is gone.
    Q_INVOKABLE CardMenu *cardMenu(const QString &taskId);

    // Every dish of the task this station cooks goes one step, as the taps a cook would make, one
    // after another in the card's order; nothing for a task whose dishes cannot be tapped.
    Q_INVOKABLE void bumpCard(const QString &taskId);
    // Where the focus goes once `control` of `card` (keys as the views name them) is done or gone:
    // {row, key}, row -1 when nowhere.
    Q_INVOKABLE QVariantMap focusAfter(const QString &card, const QString &control) const;
    // Where the focus goes on from `control` of `card` once it is done (a dish readied).
    Q_INVOKABLE QVariantMap focusNext(const QString &card, const QString &control) const;
    // The first control of the card at the row: {row, key}.
    Q_INVOKABLE QVariantMap focusOf(int row) const;
    // A key of the key map (KdsKeyAction and place) on the cards' row, scrolled to `contentX` with
    // cards `cardWidth` wide and `spacing` apart, the focus in `focusedCard` (its key, or empty):
    // does what is the model's (a bump, undo, the view) and gives what is the view's:
    // {kind: "focus" | "page" | "menu" | "", row, key, taskId}.
    Q_INVOKABLE QVariantMap keyAction(int action, int place, const QString &focusedCard, double contentX,
                                      double viewWidth, double cardWidth, double spacing);
    // The cards as the focus sees them (the dishes not ready, else the menu button).
    QList<FocusCard> focusCards() const;

    // One step of the one-second timer: sets the timer texts of the view shown that changed (and
    // rebuilds a card whose look changed with the clock); counts as a redraw when anything did.
    Q_INVOKABLE void tick();
    // Rebuilds the view shown and the counts from the controller.
    void redraw();
    const QTimer &timer() const { return m_timer; }

signals:
    // A tap readies a dish (before the controller shows it): the focus may move on from it.
    void dishReadied(const QString &taskId, const QString &itemKey);
    void modeChanged();
    void changed();
    // Every redraw, from the controller, the timer or a card's moment.
    void redrawn();

protected:
    void follow() override;
    void started() override;

private:
    void syncCards(const QDateTime &now);
    void syncDishes(const QDateTime &now);
    bool tickCards(const QDateTime &now);
    bool tickDishes(const QDateTime &now);

    int m_mode = Orders;
    CardListModel *m_cards;
    DishListModel *m_dishRows;
    TotalsModel *m_totals;
    qint64 m_dishesCount = 0;
    int m_ordersCount = 0;
    bool m_showJoinLine = false;
    QString m_joinLineText;
    QString m_message;
    bool m_online = true;
    QString m_offlineText;
    int m_redraws = 0;
    int m_cardBuilds = 0;
    // What the cards shown were built from: each card's task, the table and the ready-by station.
    QHash<QString, KitchenTask> m_builtFrom;
    const Strings *m_builtWith = nullptr;
    QString m_builtReadyBy;
    // The cards as the focus saw them, with where the ones gone were.
    QList<FocusCard> m_focusBefore;
    QTimer m_timer;
    QTimer m_lookTimer;
};
