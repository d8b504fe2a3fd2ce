#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/ui/core/kds_screen.h"
#include "app/ui/sheets/remake_form.h"
#include "app/ui/sheets/stop_list_form.h"
#include "app/ui/sheets/voice_form.h"

// Makes the forms of the sheets the screen menu opens, each owned by the caller's engine and
// living as long as its sheet.
class SheetForms : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(KdsScreen *screen READ screen WRITE setScreen NOTIFY screenChanged)

public:
    explicit SheetForms(QObject *parent = nullptr);
    ~SheetForms() override;

    KdsScreen *screen() const { return m_screen; }
    void setScreen(KdsScreen *screen);

    // The remake sheet of a recently finished task, or null.
    Q_INVOKABLE RemakeForm *remakeForm(const QString &taskId);
    // The stop-list sheet's form, loading; null where the screen has no stop list.
    Q_INVOKABLE StopListForm *stopListForm();
    // The voice sheet's form; none without a device.
    Q_INVOKABLE VoiceForm *voiceForm();

signals:
    void screenChanged();

private:
    QPointer<KdsScreen> m_screen;
};
