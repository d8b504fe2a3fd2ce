#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <time.h>

// Test main with local time fixed to Asia/Almaty (UTC+5 since 1 March 2024, UTC+6 before), set before
// Qt reads the zone so local-time cases give the same result on every machine.
#define KDS_TEST_MAIN_ALMATY(TestObject)                                                           \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("TZ", "Asia/Almaty");                                                              \
        tzset();                                                                                   \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Small helpers shared by the kitchen tests.
namespace kdstest {

// An instant written in ISO form with its zone, parsed by Qt (independently of the code under test).
inline QDateTime at(const char *iso)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    Q_ASSERT(t.isValid());
    return t;
}

inline QJsonObject object(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad test JSON: %s", json.constData());
    return doc.object();
}

// The JSON value written in `json` (any JSON value, not only objects).
inline QJsonValue value(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}

} // namespace kdstest
