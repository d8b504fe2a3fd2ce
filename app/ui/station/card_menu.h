#pragma once

#include "app/kitchen/kitchen_task.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/station/problem_form.h"
class StationModel;

// The card menu of one task, as the task was when the menu opened: which actions it offers, and
// running them through the screen's guard.
class CardMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the station screen")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    CardMenu(const KitchenTask &task, KdsScreen &screen, StationModel *station, QObject *parent = nullptr);

    QString title() const { return m_title; }
    // {name, key, text, icon, danger} in the order shown.
    QVariantList entries() const;
    // The entry names the task's status offers.
    static QStringList entryNames(const KitchenTask &task);

    // Runs the entry. For "problem" nothing is sent yet: the problem sheet's form comes back (owned
    // by the caller's engine) and sends when the cook confirms.
    Q_INVOKABLE ProblemForm *run(const QString &name);

private:
    KitchenTask m_task;
    QPointer<KdsScreen> m_screen;
    QPointer<StationModel> m_station;
    QString m_title;
};
