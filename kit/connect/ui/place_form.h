#pragma once

#include "kit/connect/bind_place.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>

// The place screen without its drawing: the signed-in administrator's branches, the chosen branch
// and its options (loaded when picked), the chosen option, and the pairing.
class KelmarPlaceForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the bind screen")

    // The texts follow the language: `changed` fires after a switch, the texts are read anew.
    Q_PROPERTY(QString signedInAs READ signedInAs NOTIFY changed)
    Q_PROPERTY(QVariantList branches READ branches CONSTANT)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(bool branchChosen READ branchChosen NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool optionsLoaded READ optionsLoaded NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString optionKind READ optionKind NOTIFY changed)
    Q_PROPERTY(bool binding READ binding NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool canBind READ canBind NOTIFY changed)
    Q_PROPERTY(QString bindText READ bindText NOTIFY changed)

public:
    using OptionsOf = std::function<QCoro::Task<QList<KelmarBindOption>>(QString branchId)>;
    // Gives the error text, or none when the device is paired.
    using Bind = std::function<QCoro::Task<std::optional<QString>>(QString branchId, KelmarBindOption option,
                                                                   QString name)>;
    using ErrorText = std::function<QString(std::exception_ptr)>;

    struct Texts
    {
        QString signedInAs;
        QString bindAction;
        QString binding;
    };
    // The texts in the language of the moment.
    using TextsFn = std::function<Texts()>;

    KelmarPlaceForm(QList<KelmarBindBranch> branches, OptionsOf optionsOf, Bind bind, ErrorText errorText,
                    TextsFn texts, QObject *parent = nullptr);

    QString signedInAs() const { return m_texts().signedInAs; }
    // {id, name, key}: key is the tile's identifier "bindBranch-<id>".
    QVariantList branches() const;
    QString branchId() const { return m_branchId.value_or(QString()); }
    bool branchChosen() const { return m_branchId.has_value(); }
    bool loading() const { return m_loading; }
    bool optionsLoaded() const { return m_options.has_value(); }
    // {kind, name, key}: key is "bindOption-<kind>".
    QVariantList options() const;
    QString optionKind() const { return m_option ? m_option->kind : QString(); }
    bool binding() const { return m_binding; }
    QString problem() const { return m_problem.value_or(QString()); }
    bool canBind() const { return !m_binding && m_branchId && m_option; }
    QString bindText() const { return m_binding ? m_texts().binding : m_texts().bindAction; }

    // Chooses a branch and loads its options; a failure shows its text and leaves the branch
    // chosen, so that picking it again retries.
    Q_INVOKABLE void pick(const QString &branchId);
    Q_INVOKABLE void chooseOption(const QString &kind);
    Q_INVOKABLE void bind();

signals:
    void changed();

private:
    QCoro::Task<void> load(QString branchId);
    QCoro::Task<void> runBind(QString branchId, KelmarBindOption option);

    QList<KelmarBindBranch> m_branches;
    OptionsOf m_optionsOf;
    Bind m_bind;
    ErrorText m_errorText;
    TextsFn m_texts;
    std::optional<QString> m_branchId;
    std::optional<QList<KelmarBindOption>> m_options;
    std::optional<KelmarBindOption> m_option;
    bool m_loading = false;
    bool m_binding = false;
    std::optional<QString> m_problem;
    // Counts the picks, so that the options of a branch no longer chosen are ignored.
    quint64 m_pickSerial = 0;
};
