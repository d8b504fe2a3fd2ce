#pragma once

#include "app/kitchen/assembly.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class KdsScreen;
#include "app/ui/assembly/override_form.h"
#include "app/ui/sheets/remake_form.h"

// The menu of one assembly card, as the order was when the menu opened: start the assembly, ask a
// finished station for a remake, hand out without the checks.
class AssemblyMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the assembly screen")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)

public:
    AssemblyMenu(const AssemblyOrder &order, KdsScreen &screen, QObject *context, QObject *parent = nullptr);

    QString title() const { return m_title; }
    // {kind ("start", "remake", "override"), key, text, icon, stationId} in the order shown.
    QVariantList entries() const;
    // The entry kinds and station ids the order offers, in order ("remake:" + station id).
    static QStringList entryNames(const AssemblyOrder &order);

    Q_INVOKABLE void startAssembly();
    // The remake sheet for the station's finished task (owned by the caller's engine), or null.
    Q_INVOKABLE RemakeForm *remakeForm(const QString &stationId);
    // The override dialog's form (owned by the caller's engine), or null when the order may be
    // marked ready anyway.
    Q_INVOKABLE OverrideForm *overrideForm();

private:
    AssemblyOrder m_order;
    QPointer<KdsScreen> m_screen;
    QPointer<QObject> m_context;
    QString m_title;
};
