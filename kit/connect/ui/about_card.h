#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class KelmarStrings;

// The program's version as the about card shows it: the version text and the build number.
struct KelmarAboutVersion
{
    QString version;
    int build = 0;
};

// The card of facts in the about sheet without its drawing: the rows given, blank ones left out and
// values trimmed, then the program's version when it is known.
class KelmarAboutCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // [{label, value}]: the facts in their order; a value may be absent.
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY changed)
    // The program's version; empty while the update object is not reachable.
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY changed)
    Q_PROPERTY(int build READ build WRITE setBuild NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    // [{label, value, key}] as shown; key is "about-" followed by the label.
    Q_PROPERTY(QVariantList shownRows READ shownRows NOTIFY changed)

public:
    explicit KelmarAboutCard(QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    QString version() const { return m_version; }
    void setVersion(const QString &version);
    int build() const { return m_build; }
    void setBuild(int build);
    QString language() const { return m_language; }
    void setLanguage(const QString &code);
    QVariantList shownRows() const;

    // The rows shown for the given facts and version.
    static QVariantList shown(const QVariantList &rows, const std::optional<KelmarAboutVersion> &version,
                              const KelmarStrings &strings);

signals:
    void changed();

private:
    QVariantList m_rows;
    QString m_version;
    int m_build = 0;
    QString m_language = QStringLiteral("ru");
};
