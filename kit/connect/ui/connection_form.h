#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The hidden connection settings without their drawing: the address as typed (first the short
// form of the address in use), the error of a refused save, and the saving mark.
class KelmarConnectionForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the bind screen")

    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    // Gives the error text of a refused address, none when it was saved.
    using Save = std::function<QCoro::Task<std::optional<QString>>(QString address)>;

    // `current`: the address in use, or empty when there is none to show.
    KelmarConnectionForm(const QString &current, Save save, QObject *parent = nullptr);

    QString address() const { return m_address; }
    void setAddress(const QString &text);
    QString error() const { return m_error; }
    bool saving() const { return m_saving; }

    // Saves the field as typed; ignored while a save runs.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The page closes: true when an address was saved.
    void finished(bool saved);

private:
    QCoro::Task<void> run(QString address);

    Save m_save;
    QString m_address;
    QString m_error;
    bool m_saving = false;
};
