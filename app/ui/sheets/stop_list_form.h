#pragma once

#include "app/kitchen/stop_list.h"
#include "app/ui/sheets/cause_form.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class KdsScreen;
class Strings;

// Why a dish goes on the stop list: one of the causes, or for "other" a typed reason of more than
// two characters. Confirming gives the reason to the action, once.
class StopReasonForm : public CauseForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the stop-list sheet")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)

public:
    static QStringList codes();

    using Confirm = std::function<void(const QString &reason)>;
    StopReasonForm(const QString &name, const Strings &strings, Confirm confirm, QObject *parent = nullptr);

    QString title() const { return m_title; }
    QString caption() const;
    QString confirmText() const;

    // Gives the reason to the action once; false without one.
    Q_INVOKABLE bool confirm();

private:
    QString m_title;
    Confirm m_confirm;
};

// The stop-list sheet: the branch's dish variants with their state, the search, and putting a
// variant on the list (through the reason sheet) or taking it off. It loads when it opens and
// after every change that succeeded; it does not follow the controller.
class StopListForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen menu")

    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Set only when the first load failed (no list to show).
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    // {key, toggleKey, id, name, line, stopped, tag, tagKind, buttonText, buttonIcon}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY changed)
    Q_PROPERTY(int loads READ loads NOTIFY changed)

public:
    StopListForm(KdsScreen &screen, QObject *parent = nullptr);

    // The items shown for a search: every item for a blank term, else those whose name or
    // category contains the trimmed, lower-case term; stopped ones first, otherwise in list order.
    static QList<StopItem> shownItems(const QList<StopItem> &items, const QString &search);

    QString note() const;
    bool loading() const { return !m_list && !m_error; }
    QString loadError() const;
    bool canManage() const { return m_list && m_list->canManage; }
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QVariantList rows() const;
    bool nothingFound() const { return m_list && shownItems(m_list->items, m_search).isEmpty(); }
    int loads() const { return m_loads; }

    // Loads the list (again).
    Q_INVOKABLE void load();
    // Takes a stopped variant off the list at once (null comes back); for one on sale the reason
    // sheet's form comes back (owned by the caller's engine), which puts it on when confirmed.
    Q_INVOKABLE StopReasonForm *toggle(const QString &variantId);
    // The sheet closed: nothing more is shown or reloaded.
    Q_INVOKABLE void close() { m_open = false; }

signals:
    void changed();

private:
    void change(StopItem item, std::optional<QString> reason);
    void loaded(std::optional<StopList> list, std::exception_ptr failure);

    QPointer<KdsScreen> m_screen;
    std::optional<StopList> m_list;
    std::exception_ptr m_error;
    QString m_search;
    bool m_open = true;
    int m_loads = 0;
};
